// A folder of its own for each test of reading and saving files, with the
// files in it written, read and listed by name.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>

#include "platform/Classes.h"

inline const AnsiString kBlank = "db #00,#00,#00,#00,#00,#00,#00,#00,#00";
inline const AnsiString kTopBar = "db #FF,#00,#00,#00,#00,#00,#00,#00,#00";

class TempFolderTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Reachable for the ordinary user some tests run as.
        chmod(dir.path().toLocal8Bit().constData(), 0755);
    }
    AnsiString Path(const char* name) const {
        return dir.filePath(name).toLocal8Bit().toStdString();
    }
    // The file's bytes, or "<missing>".
    AnsiString Read(const char* name) const {
        QFile f(QString::fromLocal8Bit(Path(name).c_str()));
        if (!f.open(QIODevice::ReadOnly))
            return "<missing>";
        const QByteArray b = f.readAll();
        return AnsiString(b.constData(), size_t(b.size()));
    }
    void Write(const char* name, const AnsiString& bytes) {
        QFile f(QString::fromLocal8Bit(Path(name).c_str()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
    }
    // Every name in the folder or its subfolder `sub`, hidden ones included.
    QStringList Entries(const char* sub = ".") const {
        return QDir(dir.filePath(sub))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    }
    QTemporaryDir dir;
};
