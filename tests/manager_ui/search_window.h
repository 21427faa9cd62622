// The window with its search: keys typed into the search box as a person types them, and waits
// for the results that the search worker sends back.
#pragma once

#include "manager/ui/search_box.h"
#include "tests/manager_ui/window_fixture.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QThread>

namespace parvox::test {

class SearchWindowTest : public WindowTest {
protected:
    ui::CSearchController* search() const { return frame()->Search(); }
    QLineEdit* box() const { return search()->Box(); }

    // A key as a person presses it, to the widget that has the focus.
    static void Key(int key, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(QApplication::focusWidget(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(QApplication::focusWidget(), &release);
    }
    static void Wait() {
        QApplication::processEvents();
        QThread::msleep(10);
    }
    // Types into the box as a person would (it has the focus).
    void Type(const QString& text) {
        box()->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), box());
        for (QChar c : text) Key(c == u' ' ? Qt::Key_Space : Qt::Key_A, QString(c));
    }
    // Waits until the tree shows a results item with this text.
    bool WaitForItem(const QString& text) {
        for (int i = 0; i < 500; ++i) {
            QApplication::processEvents();
            if (tree()->SearchItem() && tree()->SearchItem()->text(0) == text) return true;
            Wait();
        }
        return false;
    }
    // Waits until the pane shows this page of the results (the search worker reads it).
    bool WaitForPage(int32_t page) {
        for (int i = 0; i < 500; ++i) {
            QApplication::processEvents();
            if (pane()->State().currentPage == page) return true;
            Wait();
        }
        return false;
    }
    // The conversation's text drawn bold on the match colour.
    QStringList MarkedWords() const {
        QStringList out;
        for (QTextBlock b = rich()->document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().background().color() == ui::kMatchYellow)
                    out << it.fragment().text();
        return out;
    }
};

}  // namespace parvox::test
