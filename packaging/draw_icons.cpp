// Draws the desktop icons of the two window programs into a hicolor icon theme folder, with
// the same drawing code the windows use for their own icons:
//   parvox_draw_icons FOLDER  ->  FOLDER/hicolor/NxN/apps/ID.png for each size
#include "manager/resources/icons.h"
#include "manager/resources/resource.h"
#include "mobile/resources/pictures.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: parvox_draw_icons FOLDER\n");
        return 2;
    }
    // Drawing needs no screen; the offscreen platform works on any build machine.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString root = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/hicolor");
    bool ok = true;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString dir = root + QStringLiteral("/%1x%1/apps").arg(size);
        ok &= QDir().mkpath(dir);
        ok &= parvox::res::RenderIconRes(parvox::res::IDR_MAINFRAME, size)
                  .save(dir + QStringLiteral("/" PARVOX_MANAGER_ID ".png"));
        ok &= parvox::mobile::res::DrawIcon(size).save(dir +
                                                      QStringLiteral("/" PARVOX_MOBILE_ID ".png"));
    }
    if (!ok) std::fprintf(stderr, "parvox_draw_icons: cannot write into %s\n", argv[1]);
    return ok ? 0 : 1;
}
