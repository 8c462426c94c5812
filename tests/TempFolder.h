// A folder of its own for a test that reads and writes files, with the files
// in it written, read and listed by name. Names are taken as Qt text; a test
// of names that are not UTF-8 goes by bytes itself.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>

#include "platform/Classes.h"

inline const AnsiString kBlank = "db #00,#00,#00,#00,#00,#00,#00,#00,#00";
inline const AnsiString kTopBar = "db #FF,#00,#00,#00,#00,#00,#00,#00,#00";

class TempFolder {
public:
    TempFolder() {
        // Reachable for the ordinary user some tests run as.
        if (dir.isValid())
            chmod(dir.path().toLocal8Bit().constData(), 0755);
    }
    AnsiString Path(const AnsiString& name) const {
        return dir.filePath(QString::fromLocal8Bit(name.c_str())).toLocal8Bit().toStdString();
    }
    // The file's bytes, or "<missing>".
    AnsiString Read(const AnsiString& name) const {
        QFile f(QString::fromLocal8Bit(Path(name).c_str()));
        if (!f.open(QIODevice::ReadOnly))
            return "<missing>";
        const QByteArray b = f.readAll();
        return AnsiString(b.constData(), size_t(b.size()));
    }
    void Write(const AnsiString& name, const AnsiString& bytes) const {
        QFile f(QString::fromLocal8Bit(Path(name).c_str()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name;
        ASSERT_EQ(f.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size())) << name;
    }
    // Every name in the folder or its subfolder `sub`, hidden ones and
    // devices, pipes and sockets included.
    QStringList Entries(const AnsiString& sub = ".") const {
        return QDir(dir.filePath(QString::fromLocal8Bit(sub.c_str())))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    }

    QTemporaryDir dir;
};

class TempFolderTest : public testing::Test, public TempFolder {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
};
