#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/ListBoxStrings.h"

namespace {

class StringsFile : public testing::Test {
protected:
    AnsiString Path(const char* name) const {
        return dir.filePath(name).toLocal8Bit().toStdString();
    }
    static AnsiString Read(const AnsiString& path) {
        QFile f(QString::fromLocal8Bit(path.c_str()));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray b = f.readAll();
        return AnsiString(b.constData(), size_t(b.size()));
    }
    static void Write(const AnsiString& path, const AnsiString& bytes) {
        QFile f(QString::fromLocal8Bit(path.c_str()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
    }
    QTemporaryDir dir;
};

TEST_F(StringsFile, SavedLinesLoadBackTheSameWithTheIndexCleared) {
    TListBoxStrings list;
    for (const char* l :
         {"db #00,#00,#00,#00,#00,#00,#00,#00,#00", "", "free text \xE9\xFF", " x "})
        list.Add(l);
    list.SetItemIndex(2);
    const AnsiString path = Path("seq.txt");
    list.SaveToFile(path);
    EXPECT_EQ(list.ItemIndex(), 2);
    EXPECT_EQ(Read(path), list.Text());

    TListBoxStrings loaded;
    loaded.Add("old");
    loaded.SetItemIndex(0);
    loaded.LoadFromFile(path);
    EXPECT_EQ(loaded.Text(), list.Text());
    EXPECT_EQ(loaded.ItemIndex(), -1);
}

TEST_F(StringsFile, SaveReplacesAWholeLongerFile) {
    const AnsiString path = Path("seq.txt");
    Write(path, AnsiString(1000, 'x'));
    TStringList list;
    list.Add("db #01");
    list.SaveToFile(path);
    EXPECT_EQ(Read(path), "db #01\r\n");
}

TEST_F(StringsFile, AFileThatCannotBeOpenedChangesNothing) {
    TListBoxStrings list;
    list.Add("keep");
    list.SetItemIndex(0);
    const AnsiString path = Path("missing.txt");
    try {
        list.LoadFromFile(path);
        FAIL() << "a missing file loaded";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file \"" + path + "\". No such file or directory");
    }
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Get(0), "keep");
    EXPECT_EQ(list.ItemIndex(), 0);
}

TEST_F(StringsFile, AFileThatCannotBeCreatedIsReported) {
    TStringList list;
    list.Add("x");
    const AnsiString path = Path("no such folder/seq.txt");
    try {
        list.SaveToFile(path);
        FAIL() << "saved into a missing folder";
    } catch (const EFCreateError& e) {
        const AnsiString prefix = "Cannot create file \"" + path + "\". ";
        EXPECT_EQ(e.Message().substr(0, prefix.size()), prefix);
        EXPECT_GT(e.Message().size(), prefix.size()) << "the reason is missing";
        EXPECT_NE(e.Message().back(), '.');
    }
    EXPECT_FALSE(QDir(dir.filePath("no such folder")).exists());
}

} // namespace
