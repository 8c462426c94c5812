// The application, its boxes and its windows in Qt.
#include <memory>

#include "platform/qt/Centring.h"
#include "platform/qt/DesktopScale.h"
#include "platform/qt/QtNative.h"
#include "platform/qt/QtText.h"
#include "platform/qt/Session.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace {

// Where Debian's fonts-wine keeps its fonts, outside fontconfig's search.
constexpr const char* kBundledFontDir = "/usr/share/wine/fonts/";

QString FromLocal(const AnsiString& text) {
    return QtText(text);
}

// The toolkit's logical pixels are the design pixels: it enlarges the whole
// window by the layer's whole factor of the desktop's scale (platform/Scale.h)
// and by nothing else. On X11 the desktop tells its scale by Xft.dpi. A
// Wayland compositor tells its outputs' scales to the toolkit, which draws
// at them itself: whole numbers, as the toolkit takes no fractional ones.
// Every other setting through which the toolkit would scale the window or
// its fonts, a user's QT_* variables included, is neutralised before the
// toolkit starts: a fraction of a factor would blur the display.
void ScaleToTheDesktop() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const bool x11 = platform.isEmpty() || platform.startsWith("xcb");
    const int factor = WholeScale(x11 ? X11DesktopScale() : std::nullopt);
    for (const char* name :
         {"QT_SCREEN_SCALE_FACTORS", "QT_USE_PHYSICAL_DPI", "QT_SCALE_FACTOR_ROUNDING_POLICY",
          "QT_DPI_ADJUSTMENT_POLICY", "QT_WIDGETS_HIGHDPI_DOWNSCALE", "QT_AUTO_SCREEN_SCALE_FACTOR",
          "QT_DEVICE_PIXEL_RATIO"})
        qunsetenv(name);
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_SCALE_FACTOR", QByteArray::number(factor));
    // Also outweighs the desktop's font resolution (Xft.dpi) for point sizes:
    // text is enlarged by the factor, as everything else is.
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
        std::fprintf(stderr, "%s: no display could be opened\n", ProgramIdentity().Name.c_str());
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

class QtApplication : public TNativeApplication {
public:
    QtApplication(int& argc, char** argv) {
        StartupMessages::Begin();
        // Windows carry the class the desktop entry names, whatever the
        // program file is called.
        QCoreApplication::setApplicationName(QtText(ProgramIdentity().Name));
        PrepareDesktopSession(ProgramIdentity().Id.c_str());
        ScaleToTheDesktop();
        application_ = std::make_unique<QApplication>(argc, argv);
        // The program keeps no settings, and the toolkit keeps none for it:
        // the file dialog would keep its folder history and view in the
        // user's configuration folder and read them back next time. Its
        // settings go where no file can ever be made.
        for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
            for (const auto scope : {QSettings::UserScope, QSettings::SystemScope})
                QSettings::setPath(format, scope, QStringLiteral("/dev/null/settings"));
        StartupMessages::End();
    }

    void Run() override { QApplication::exec(); }

    void SetFont(const TFontChoice& wanted) override {
        const QString family = QtText(wanted.Name);
        if (!QFontDatabase::families().contains(family, Qt::CaseInsensitive)) {
            const QString file = QString(kBundledFontDir) + family.toLower() + ".ttf";
            if (QFileInfo::exists(file))
                QFontDatabase::addApplicationFont(file);
        }
        QFont font(family);
        font.setPixelSize(wanted.PixelHeight);
        QApplication::setFont(font);
    }

private:
    std::unique_ptr<QApplication> application_;
};

} // namespace

std::unique_ptr<TNativeApplication> MakeNativeApplication(int& argc, char** argv) {
    return std::make_unique<QtApplication>(argc, argv);
}

TBoxAnswer NativeShowBox(TNativeWindow* owner, const AnsiString& text, const AnsiString& caption,
                         TBoxButtons buttons, TBoxIcon icon) {
    QMessageBox box(WidgetOf(owner));
    box.setWindowTitle(FromLocal(caption));
    box.setTextFormat(Qt::PlainText); // a message is shown as it stands, never as markup
    box.setText(FromLocal(text));
    box.setIcon(icon == TBoxIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon);
    if (buttons == TBoxButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    const int answer = box.exec();
    return answer == QMessageBox::Yes  ? TBoxAnswer::Yes
           : answer == QMessageBox::No ? TBoxAnswer::No
                                       : TBoxAnswer::Ok;
}

// The toolkit counts in logical pixels, which are the design pixels.
int NativeScaleFactor() {
    return 1;
}

int NativeTypingInterval() {
    return QApplication::keyboardInputInterval();
}

// Every byte of the list's text shows as the Latin-1 character of its value.
unsigned char NativeFoldCase(unsigned char byte) {
    const char16_t folded = QChar::fromLatin1(char(byte)).toCaseFolded().unicode();
    return folded <= 0xFF ? static_cast<unsigned char>(folded) : byte;
}

// ---------------------------------------------------------------- TForm

namespace {

class Window;

class QtWindow : public QtControlOf<TNativeWindow> {
public:
    explicit QtWindow(TFormEvents& form);

    int ClientWidth() const override { return widget->width(); }
    int ClientHeight() const override { return widget->height(); }
    void SetText(const AnsiString& caption) override {
        widget->setWindowTitle(QtText(caption));
    }
    void SetClientSize(int width, int height) override { widget->setFixedSize(width, height); }
    void SetBorder(TBorderStyle style) override {
        if (style == TBorderStyle::bsSingle)
            widget->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                   Qt::WindowCloseButtonHint);
        else
            widget->setWindowFlags(Qt::Window);
    }
    void SetIcon(const TBitmap& icon) override {
        widget->setWindowIcon(QIcon(QPixmap::fromImage(ImageOf(icon))));
    }
    void SetColorButtonFace() override {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, palette.color(QPalette::Button));
        widget->setPalette(palette);
    }
    void Show(bool centred) override {
        if (centred)
            CentreOnDesktop(widget);
        widget->show();
        // A window manager frames the window some time after it is shown.
        if (centred)
            CentreAgainWhenFramed(widget);
    }
    bool Shown() const override { return widget->isVisible(); }
    void Close() override { widget->close(); }
    void Activate() override {
        widget->raise();
        widget->activateWindow(); // with no window manager running this sets the input focus
    }
    void Later(std::function<void()> work) override {
        QTimer::singleShot(0, widget, std::move(work));
    }
};

class Window : public QWidget {
public:
    explicit Window(TFormEvents& form) : form_(form) { setAutoFillBackground(true); }

protected:
    void paintEvent(QPaintEvent*) override { form_.Paint(); }
    bool event(QEvent* e) override {
        if (e->type() == QEvent::WindowActivate)
            form_.Activated();
        return QWidget::event(e);
    }

private:
    TFormEvents& form_;
};

QtWindow::QtWindow(TFormEvents& form) : QtControlOf(new Window(form)) {
    widget->setWindowFlags(Qt::Window);
}

} // namespace

std::unique_ptr<TNativeWindow> MakeNativeWindow(TFormEvents& form) {
    return std::make_unique<QtWindow>(form);
}

// The application's override cursor: shown over every window of the
// program until it is restored.
void NativeShowWaitCursor(bool shown) {
    if (!qApp)
        return;
    if (shown)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}
