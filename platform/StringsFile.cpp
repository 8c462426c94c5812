// Reading and writing line lists as files.
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/Classes.h"

namespace {

// The system's description of an error, without trailing blanks, control
// characters and full stops.
AnsiString Reason(const QString& description) {
    AnsiString text = description.toLocal8Bit().toStdString();
    while (!text.empty() && (static_cast<unsigned char>(text.back()) <= ' ' || text.back() == '.'))
        text.pop_back();
    return text;
}

AnsiString FullPath(const AnsiString& fileName) {
    return QFileInfo(QString::fromLocal8Bit(fileName.c_str()))
        .absoluteFilePath()
        .toLocal8Bit()
        .toStdString();
}

} // namespace

void TStrings::LoadFromFile(const AnsiString& fileName) {
    QFile file(QString::fromLocal8Bit(fileName.c_str()));
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError("Cannot open file \"" + FullPath(fileName) + "\". " +
                          Reason(file.errorString()));
    const QByteArray bytes = file.readAll();
    file.close();
    SetText(AnsiString(bytes.constData(), size_t(bytes.size())));
}

void TStrings::SaveToFile(const AnsiString& fileName) const {
    const AnsiString text = Text();
    QSaveFile file(QString::fromLocal8Bit(fileName.c_str()));
    // In a folder where no new file can be made the file is written in place.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        throw EFCreateError("Cannot create file \"" + FullPath(fileName) + "\". " +
                            Reason(file.errorString()));
    if (file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit())
        throw EWriteError("Stream write error");
}
