// Draws the phone program's bitmaps and icon and writes them as BMP files into a folder:
//   parvox_draw_bitmaps mobile/resources/bitmaps
// Button strips hold two images side by side (normal, pressed: the same picture with a thin
// frame in its accent colour), 32 bits per pixel, 2834 pixels per metre, bottom-up rows.
#include "mobile/resources/pictures.h"

#include <QImage>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

constexpr int32_t kPixelsPerMetre = 2834;

// BMP fields are little-endian. Shifting the value out byte by byte gives that order on any host.
void PutU16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Builds the whole file in memory, then writes it in one go. The two headers take 14 + 40 bytes
// and the pixels follow directly. A 128 x 64 strip has 128 * 64 * 4 = 32768 pixel bytes, so the
// size field holds 32822.
bool WriteBmp(const QImage& image, const std::string& path) {
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    const uint32_t pixelBytes = static_cast<uint32_t>(img.width() * img.height() * 4);
    std::string out;
    out += "BM";
    PutU32(out, 14 + 40 + pixelBytes);
    PutU32(out, 0);
    PutU32(out, 14 + 40);
    PutU32(out, 40);  // BITMAPINFOHEADER
    PutU32(out, static_cast<uint32_t>(img.width()));
    PutU32(out, static_cast<uint32_t>(img.height()));  // positive: bottom-up
    PutU16(out, 1);
    PutU16(out, 32);
    PutU32(out, 0);  // BI_RGB
    PutU32(out, pixelBytes);
    PutU32(out, kPixelsPerMetre);
    PutU32(out, kPixelsPerMetre);
    PutU32(out, 0);
    PutU32(out, 0);
    // A positive height means the last row comes first, hence the downward loop. At 4 bytes per
    // pixel a row is already a multiple of 4 bytes long, so no row padding is written. Each pixel
    // goes out as blue, green, red, alpha.
    for (int y = img.height() - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            out.push_back(static_cast<char>(qBlue(row[x])));
            out.push_back(static_cast<char>(qGreen(row[x])));
            out.push_back(static_cast<char>(qRed(row[x])));
            out.push_back(static_cast<char>(qAlpha(row[x])));
        }
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(file);
}

}  // namespace

// Exit codes: 0 when every write reported success, 1 when one failed, 2 for a wrong argument
// count. The folder must exist already, since opening a file stream does not create directories.
int main(int argc, char** argv) {
    using namespace parvox::mobile::res;
    if (argc != 2) {
        std::fprintf(stderr, "usage: parvox_draw_bitmaps FOLDER\n");
        return 2;
    }
    const std::string dir = argv[1];
    struct Strip {
        int id;
        Picture picture;
        int side;
    };
    // The ids are the IDB_ numbers of resource.h and become the file names, so the first entry
    // gives 145.bmp, 128 x 64 pixels. A changed id there has to be changed here too.
    const Strip strips[] = {{145, Picture::Backup, 64},  {133, Picture::Restore, 64},
                            {147, Picture::Exit, 64},    {146, Picture::Backup, 72},
                            {144, Picture::Restore, 72}, {148, Picture::Exit, 72}};
    bool ok = true;
    // The &= does not short-circuit, so a failed file does not stop the remaining ones from being
    // tried.
    for (const Strip& s : strips)
        ok &= WriteBmp(DrawStrip(s.picture, s.side), dir + "/" + std::to_string(s.id) + ".bmp");
    QImage line(543, 1, QImage::Format_ARGB32);
    line.fill(QColor(0xA0, 0xA0, 0xA0));
    ok &= WriteBmp(line, dir + "/150.bmp");
    ok &= WriteBmp(DrawIcon(32), dir + "/icon128.bmp");
    if (!ok) std::fprintf(stderr, "parvox_draw_bitmaps: cannot write into %s\n", dir.c_str());
    return ok ? 0 : 1;
}
