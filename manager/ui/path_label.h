// CPathLabel: a file's path in little room (the status bar). It shows the whole path when it
// fits and otherwise cuts it in the middle, keeping the start and the file name; the tooltip
// always holds the whole path. It never asks for more width than a short path needs, so a long
// path cannot widen the window. GUI thread only.
#pragma once

#include <QLabel>

namespace parvox::ui {

class CPathLabel : public QLabel {
    Q_OBJECT
public:
    explicit CPathLabel(QWidget* parent = nullptr);

    void SetPath(const QString& path);
    const QString& Path() const { return path_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowFitting();

    QString path_;
};

}  // namespace parvox::ui
