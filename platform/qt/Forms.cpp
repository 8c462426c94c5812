#include "platform/Forms.h"
#include "platform/qt/Centring.h"
#include "platform/qt/QtNative.h"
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

// ---------------------------------------------------------------- TApplication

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

} // namespace

struct TApplication::Toolkit {
    Toolkit(int& argc, char** argv) : application(argc, argv) {}
    QApplication application;
};

TApplication::TApplication(int& argc, char** argv, TProgramIdentity identity)
    : TComponent(nullptr) {
    SetProgramIdentity(std::move(identity));
    NeutraliseScaling();
    StartupMessages::Begin();
    // Windows carry the class the desktop entry names, whatever the program
    // file is called.
    QCoreApplication::setApplicationName(QString::fromStdString(ProgramIdentity().Name));
    PrepareDesktopSession(ProgramIdentity().Id.c_str());
    toolkit_ = std::make_unique<Toolkit>(argc, argv);
    // The program keeps no settings, and the toolkit keeps none for it: the
    // file dialog would keep its folder history and view in the user's
    // configuration folder and read them back next time. Its settings go
    // where no file can ever be made.
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
        for (const auto scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, QStringLiteral("/dev/null/settings"));
    StartupMessages::End();
    Start();
}

TApplication::~TApplication() {
    DestroyComponents();
    End();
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
    QWidget* parent = mainForm_ ? WidgetOf(mainForm_) : nullptr;
    QMessageBox box(QMessageBox::Critical, FromLocal(Title),
                    FromLocal(ExceptionDisplayText(e.Message())), QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText); // a message is shown as it stands, never as markup
    box.exec();
    ModalEnded();
}

int TApplication::MessageBox(const AnsiString& text, const AnsiString& caption, unsigned flags) {
    if (OnMessageBox)
        return OnMessageBox(text, caption, flags);
    QWidget* parent = mainForm_ ? WidgetOf(mainForm_) : nullptr;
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

void TApplication::SetFont(const TFontChoice& wanted) {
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

// ---------------------------------------------------------------- TForm

class TForm::Window : public QWidget {
public:
    explicit Window(TForm* form) : form_(form) { setAutoFillBackground(true); }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!form_->OnPaint)
            return;
        form_->painting_ = true;
        try {
            form_->OnPaint(form_);
        } catch (...) {
            // A modal box cannot open inside a paint: show it right after.
            QTimer::singleShot(0, this, [error = CurrentException()] {
                if (Application)
                    Application->ShowException(error);
            });
        }
        form_->painting_ = false;
    }
    bool event(QEvent* e) override {
        if (e->type() == QEvent::WindowActivate && form_->ActiveControl &&
            !form_->ActiveControl->Focused())
            form_->ActiveControl->SetFocus();
        return QWidget::event(e);
    }

private:
    TForm* form_;
};

TForm::TForm(TComponent* Owner) : TWinControl(Owner, NativeOf(new Window(this))) {
    WidgetOf(this)->setWindowFlags(Qt::Window);
}

TForm::~TForm() {
    DestroyComponents();
}

AnsiString TForm::Caption() const {
    return WidgetOf(this)->windowTitle().toStdString();
}
void TForm::SetCaption(const AnsiString& caption) {
    WidgetOf(this)->setWindowTitle(QString::fromStdString(caption));
}
int TForm::ClientWidth() const {
    return WidgetOf(this)->width();
}
int TForm::ClientHeight() const {
    return WidgetOf(this)->height();
}
void TForm::SetClientSize(int width, int height) {
    WidgetOf(this)->setFixedSize(width, height);
}

void TForm::SetBorder(TBorderStyle style) {
    if (style == TBorderStyle::bsSingle)
        WidgetOf(this)->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                 Qt::WindowCloseButtonHint);
    else
        WidgetOf(this)->setWindowFlags(Qt::Window);
}

void TForm::SetIcon(const TBitmap& icon) {
    WidgetOf(this)->setWindowIcon(QIcon(QPixmap::fromImage(ImageOf(icon))));
}

void TForm::SetColorButtonFace() {
    QPalette palette = WidgetOf(this)->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    WidgetOf(this)->setPalette(palette);
}

void TForm::Show() {
    QWidget* w = WidgetOf(this);
    const bool centre = Position == TPosition::poDesktopCenter;
    if (centre)
        CentreOnDesktop(w);
    w->show();
    // A window manager frames the window some time after it is shown.
    if (centre)
        CentreAgainWhenFramed(w);
    RestoreFocus();
}

void TForm::Close() {
    WidgetOf(this)->close();
}

void TForm::RestoreFocus() {
    QWidget* w = WidgetOf(this);
    if (!w->isVisible())
        return;
    w->raise();
    w->activateWindow(); // with no window manager running this sets the input focus
    if (ActiveControl)
        ActiveControl->SetFocus();
}

void TForm::DoCreate() {
    if (OnCreate)
        OnCreate(this);
}
