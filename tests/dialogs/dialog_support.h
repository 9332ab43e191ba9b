// Support for driving the module's windows in tests: a SQLite database on
// alias "Data_Base", and a way to act on a modal dialog once its loop runs
// (the test never blocks: a dialog still open after the time limit is
// rejected, so a broken expectation fails instead of hanging).
#pragma once

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/data/database.h"
#include "platform/data/query.h"

namespace dialog_testing {

// Calls `action` with the next modal dialog shown (other than `except`).
inline void whenModal(std::function<void(QDialog*)> action, QWidget* except = nullptr, int limitMs = 10000) {
    auto* timer = new QTimer;
    auto elapsed = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, action, except, elapsed, limitMs] {
        *elapsed += 10;
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (modal && modal != except && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            action(modal);
        } else if (*elapsed > limitMs) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal dialog was shown";
        }
    });
    timer->start(10);
}

// Types `text` into `widget` one key at a time, as a keyboard delivers it:
// each character's key with the character as the event's text. Unlike
// QTest::keyClicks it takes letters beyond ASCII ("gaúcho").
inline void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, static_cast<Qt::Key>(c.toUpper().unicode()), QString(c),
                            Qt::NoModifier);
}

// Closes whatever modal dialog is still open after `limitMs` (a safety net).
inline void rejectModalsAfter(int limitMs = 15000) {
    QTimer::singleShot(limitMs, [] {
        while (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ADD_FAILURE() << "modal dialog left open: " << modal->objectName().toStdString();
            modal->reject();
            break;
        }
    });
}

// A Database on a fresh SQLite file through the Qt pass-through driver.
class SqliteTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        db = std::make_unique<alvor::data::Database>("Data_Base");
        db->setDriverName("QT");
        db->params() = QStringList{"QT DRIVER=QSQLITE", "DATABASE NAME=" + dir.filePath("t.db")};
    }
    void exec(const QString& sql) {
        alvor::data::Query q("Data_Base");
        q.setSql(sql);
        q.execSql();
    }

    QTemporaryDir dir;
    std::unique_ptr<alvor::data::Database> db;
};

}  // namespace dialog_testing
