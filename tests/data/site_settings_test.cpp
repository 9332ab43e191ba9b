// Site settings read from an INI file: what a line holds after '=' is the
// value, ';' and '#' start a comment only at the start of a line.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "platform/data/site_settings.h"

namespace {

using alvor::data::siteSetting;

class SiteSettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        qunsetenv("ALVOR_ROLE_PASSWORD");
        qputenv("ALVOR_SETTINGS", QFile::encodeName(file()));
    }
    void TearDown() override { qunsetenv("ALVOR_SETTINGS"); }
    QString file() const { return folder_.filePath("site.ini"); }
    void write(const QByteArray& text) const {
        QFile out(file());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text);
    }
    static QString rolePassword() { return siteSetting("Database/RolePassword", "ALVOR_ROLE_PASSWORD"); }

    QTemporaryDir folder_;
};

TEST_F(SiteSettingsFile, ValuesAreReadWholeAndCommentsOnlyStartLines) {
    struct Case {
        const char* file;
        const char* value;
    };
    const Case cases[] = {
        {"[Database]\nRolePassword=Secr3t;Tail99\n", "Secr3t;Tail99"},
        {"[Database]\nRolePassword=a=b#c ;d\n", "a=b#c ;d"},
        {"; RolePassword=commented\n[Database]\n  ; RolePassword=also\n\t# RolePassword=too\nRolePassword = blanks \n",
         "blanks"},
        {"[Database]\r\nRolePassword=windows lines\r\n", "windows lines"},
        {"[Database]\nRolePassword=\"quoted; \\\"inner\\\"\"\n", "quoted; \"inner\""},
        {"[Other]\nRolePassword=before\n[Database]\nRolePassword=here\n[Another]\nRolePassword=after\n", "here"},
        {"[Database]\nRolePassword=back\\slash\n", "back\\slash"},  // only quoted values have escapes
    };
    for (const Case& c : cases) {
        write(c.file);
        EXPECT_EQ(rolePassword(), QString::fromUtf8(c.value)) << c.file;
    }
}

TEST_F(SiteSettingsFile, FilesWrittenAsSettingsAreReadBack) {
    for (const QString value : {"Secr3t;Tail99", "com, vírgula; e ponto e vírgula", " espaços "}) {
        QFile::remove(file());
        {
            QSettings ini(file(), QSettings::IniFormat);
            ini.setValue("Database/RolePassword", value);
        }
        EXPECT_EQ(rolePassword(), value);
    }
}

TEST_F(SiteSettingsFile, TheEnvironmentWinsAndAFileThatCannotBeReadIsNamed) {
    write("[Database]\nRolePassword=from the file\n");
    qputenv("ALVOR_ROLE_PASSWORD", "from the environment");
    EXPECT_EQ(rolePassword(), "from the environment");
    qunsetenv("ALVOR_ROLE_PASSWORD");
    EXPECT_FALSE(alvor::data::unreadableSettingsNote().contains(file()));
    if (::geteuid() == 0) return;  // root reads any file
    QFile::setPermissions(file(), QFile::WriteOwner);
    EXPECT_NE(rolePassword(), "from the file");
    EXPECT_TRUE(alvor::data::unreadableSettingsNote().contains(file()))
        << alvor::data::unreadableSettingsNote().toStdString();
}

}  // namespace
