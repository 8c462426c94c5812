#include "platform/Forms.h"
#include "platform/Session.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

TApplication* Application = nullptr;

namespace {

// Where Debian's fonts-wine keeps its fonts, outside fontconfig's search.
constexpr const char* kBundledFontDir = "/usr/share/wine/fonts/";

QString FromLocal(const AnsiString& text) {
    return QString::fromLocal8Bit(text.c_str());
}

// Positions and sizes are pixels as designed at 96 pixels per inch, whatever
// the desktop asks for: every setting through which the toolkit would scale
// the window or its fonts is neutralised before the toolkit starts.
void NeutraliseScaling() {
    for (const char* name :
         {"QT_SCREEN_SCALE_FACTORS", "QT_USE_PHYSICAL_DPI", "QT_SCALE_FACTOR_ROUNDING_POLICY",
          "QT_DPI_ADJUSTMENT_POLICY", "QT_WIDGETS_HIGHDPI_DOWNSCALE", "QT_AUTO_SCREEN_SCALE_FACTOR",
          "QT_DEVICE_PIXEL_RATIO"})
        qunsetenv(name);
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_SCALE_FACTOR", "1");
    // Also outweighs the desktop's font resolution (Xft.dpi) for point sizes.
    qputenv("QT_FONT_DPI", "96");
}

// While the toolkit connects to the display its messages are held back. When
// it cannot connect it would abort with advice about reinstalling; the user
// gets one line instead, and a failure to start is no success.
struct StartupMessages {
    static inline QStringList held;
    static inline QtMessageHandler previous = nullptr;

    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type != QtFatalMsg) {
            held << qFormatLogMessage(type, context, text);
            return;
        }
        std::fputs("vorkan: no display could be opened\n", stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    static void Begin() { previous = qInstallMessageHandler(Handle); }
    static void End() {
        qInstallMessageHandler(previous);
        for (const QString& line : std::exchange(held, {}))
            std::fprintf(stderr, "%s\n", qPrintable(line));
    }
};

} // namespace

TApplication::TApplication(int& argc, char** argv) : TComponent(nullptr) {
    NeutraliseScaling();
    StartupMessages::Begin();
    // Windows carry the class the desktop entry names, whatever the program
    // file is called.
    QCoreApplication::setApplicationName("vorkan");
    PrepareDesktopSession();
    qt_ = std::make_unique<QApplication>(argc, argv);
    StartupMessages::End();
    Application = this;
}

TApplication::~TApplication() {
    DestroyComponents();
    if (Application == this)
        Application = nullptr;
}

// A main form that is gone is never used again.
void TApplication::ComponentRemoved(TComponent* child) {
    if (child == mainForm_)
        mainForm_ = nullptr;
}

void TApplication::Run() {
    if (!mainForm_)
        return;
    mainForm_->Show();
    QApplication::exec();
}

AnsiString ExceptionDisplayText(const AnsiString& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}

void TApplication::ShowException(const Exception& e) {
    if (OnException) {
        OnException(e);
        return;
    }
    QWidget* parent = mainForm_ ? mainForm_->Widget() : nullptr;
    QMessageBox box(QMessageBox::Critical, FromLocal(Title),
                    FromLocal(ExceptionDisplayText(e.Message())), QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText); // a message is shown as it stands, never as markup
    box.exec();
    ModalEnded();
}

int TApplication::MessageBox(const AnsiString& text, const AnsiString& caption, unsigned flags) {
    if (OnMessageBox)
        return OnMessageBox(text, caption, flags);
    QWidget* parent = mainForm_ ? mainForm_->Widget() : nullptr;
    const bool yesNo = (flags & 0xF) == MB_YESNO;
    QMessageBox box(parent);
    box.setWindowTitle(FromLocal(caption));
    box.setTextFormat(Qt::PlainText);
    box.setText(FromLocal(text));
    box.setIcon(flags & MB_ICONERROR ? QMessageBox::Critical : QMessageBox::NoIcon);
    if (yesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    const int answer = box.exec();
    ModalEnded();
    if (!yesNo)
        return IDOK;
    return answer == QMessageBox::Yes ? IDYES : IDNO;
}

void TApplication::SetFont(const TFontSpec& wanted) {
    const QString family = QString::fromStdString(wanted.Name);
    if (!QFontDatabase::families().contains(family, Qt::CaseInsensitive)) {
        const QString file = QString(kBundledFontDir) + family.toLower() + ".ttf";
        if (QFileInfo::exists(file))
            QFontDatabase::addApplicationFont(file);
    }
    QFont font(family);
    font.setPixelSize(wanted.PixelHeight);
    QApplication::setFont(font);
}

void TApplication::ModalEnded() {
    if (mainForm_)
        mainForm_->RestoreFocus();
}
