// Tests of the built `alvor` program around one demo database for the whole
// suite (tests that change a database copy it), each test with a folder of
// its own.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "alvor_program.h"

namespace alvor_program {

class AlvorDemoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        shared_ = new QTemporaryDir;
        const ProgramRun created = runAlvor({"db", "create", demoPath(), "--demo"});
        ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();
    }
    static void TearDownTestSuite() {
        delete shared_;
        shared_ = nullptr;
    }
    static QString demoPath() { return shared_->filePath("demo.db"); }

    QString path(const QString& name) const { return dir_.filePath(name); }
    QString copyOfDemo(const QString& name) const {
        QFile::copy(demoPath(), path(name));
        return path(name);
    }
    static QByteArray contentOf(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void write(const QString& file, const QByteArray& content) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    static QString tripCount(const QString& database) {
        return runAlvor({"sql", database, "SELECT COUNT(*) N FROM ALVOR_VEN.ROMANEIO"}).out;
    }
    // The private folders outputs are staged in, left in `folder`.
    static QStringList stagingFolders(const QString& folder) {
        return QDir(folder).entryList({".*.part"}, QDir::Hidden | QDir::AllEntries | QDir::System);
    }
    QStringList stagingFolders() const { return stagingFolders(dir_.path()); }

    static inline QTemporaryDir* shared_ = nullptr;
    QTemporaryDir dir_;
};

}  // namespace alvor_program
