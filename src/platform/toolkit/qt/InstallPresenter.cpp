/*
 * Connects the toolkit to Qt widgets and can save a window as a PNG. InstallPresenter makes sure a
 * QApplication exists, copies its font metrics and palette into Application, and registers a
 * presenter; UninstallPresenter undoes this in reverse. Two globals record what was created here,
 * so an application owned by the host program is left running. SaveWindowPicture needs a Qt
 * presenter to be in place.
 */
#include "platform/toolkit/qt/InstallPresenter.hpp"

#include "platform/toolkit/Application.hpp"
#include "platform/toolkit/Window.hpp"
#include "platform/toolkit/qt/PngWriter.hpp"
#include "platform/toolkit/qt/QtPresenter.hpp"
#include "platform/toolkit/qt/QtText.hpp"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPalette>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionGroupBox>

#include <cstdio>
#include <memory>

namespace kestrel::qt {

namespace {

// Declared before the presenter so that, if both survive until program exit, the presenter is
// destroyed first.
std::unique_ptr<QApplication> g_ownApplication;
std::unique_ptr<QtPresenter> g_ownPresenter;

Color toColor(const QColor& c) {
    return Color(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                 static_cast<std::uint8_t>(c.blue()));
}

// Dialog units follow the application font: one unit across is a quarter
// of the average width of the Latin letters, one unit down an eighth of
// the font's line height.
AppFontMetrics measureAppFont() {
    const QFontMetrics metrics(QApplication::font());
    static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    AppFontMetrics result;
    // There are 52 letters, and adding 26 rounds to the nearest pixel: a total of 345 gives 371 /
    // 52 = 7. The minimum of 1 keeps dialog units from collapsing to nothing.
    result.averageCharWidth = std::max(1L, static_cast<long>((metrics.horizontalAdvance(letters) + 26) / 52));
    result.lineHeight = std::max(1L, static_cast<long>(metrics.height()));
    return result;
}

}  // namespace

bool InstallPresenter(int& argc, char** argv) {
    // A repeated call succeeds without measuring again, so later font or palette changes are not
    // picked up here.
    if (g_ownPresenter)
        return true;
    if (!QApplication::instance()) {
        // QApplication keeps referring to argc and argv, so both must outlive it.
        g_ownApplication = std::make_unique<QApplication>(argc, argv);
    } else if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // Qt allows one application object per process, so a widget-capable one cannot be added
        // beside it.
        std::fprintf(stderr, "kestrel: a non-widget Qt application is running; cannot show dialogs\n");
        return false;
    }
    // Windows convert resource positions and sizes to pixels while they are being built, so
    // install the presenter before creating dialogs.
    Application::SetAppFontMetrics(measureAppFont());
    const QPalette palette = QApplication::palette();
    StyleSettings style;
    style.faceColor = toColor(palette.color(QPalette::Window));
    style.windowColor = toColor(palette.color(QPalette::Base));
    style.windowTextColor = toColor(palette.color(QPalette::Text));
    style.highlightColor = toColor(palette.color(QPalette::Highlight));
    Application::SetStyleSettings(style);
    g_ownPresenter = std::make_unique<QtPresenter>();
    Application::SetPresenter(g_ownPresenter.get());
    return true;
}

void UninstallPresenter() {
    if (g_ownPresenter) {
        // A presenter that someone else has set in the meantime stays registered.
        if (Application::GetPresenter() == g_ownPresenter.get())
            Application::SetPresenter(nullptr);
        g_ownPresenter.reset();
    }
    if (g_ownApplication) {
        // Objects released with deleteLater need their events delivered while the application
        // still exists, hence after the presenter and before the application.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        g_ownApplication.reset();
    }
}

String PlatformName() {
    if (!QGuiApplication::instance())
        return String();
    return FromQString(QGuiApplication::platformName());
}

bool IsOffscreen() {
    const String name = PlatformName();
    // Names of Qt platform plugins that put no windows on a screen.
    return name == "offscreen" || name == "minimal";
}

bool SaveWindowPicture(Window& window, const String& pngPath) {
    QtPresenter* presenter = GetQtPresenter();
    if (!presenter) {
        std::fprintf(stderr, "kestrel: no presenter installed; cannot draw %s\n", window.GetTypeName());
        return false;
    }
    QWidget* peer = presenter->Realize(window);
    presenter->FlushPending();
    if (!peer) {
        std::fprintf(stderr, "kestrel: %s has no picture\n", window.GetTypeName());
        return false;
    }
    QWidget* top = peer;
    // Only a hidden window is altered for the picture, and its earlier state is put back before
    // the file is written, so a failed save leaves no trace on it.
    const bool wasVisible = top->isVisible();
    const bool updates = top->updatesEnabled();
    if (!wasVisible) {
        // Lay out and polish the widgets as a shown window would be, but
        // keep it off the screen. Meanwhile it is not painted into its
        // backing store: grab() draws every widget anyway, and drawing the
        // dialog twice took a third of the picture's time.
        top->setAttribute(Qt::WA_DontShowOnScreen, true);
        top->setUpdatesEnabled(false);
        top->show();
    }
    // Runs the pending layout work before the grab; other queued events are handled here too.
    QCoreApplication::processEvents();
    if (!wasVisible) top->setUpdatesEnabled(updates);
    const QPixmap picture = top->grab();
    if (!wasVisible) {
        // Hidden before the attribute is cleared, since otherwise the window could appear on
        // screen.
        top->hide();
        top->setAttribute(Qt::WA_DontShowOnScreen, false);
    }
    const QString path = ToQString(pngPath);
    const QFileInfo info(path);
    // Creates missing parent directories too and succeeds when the directory already exists.
    if (!QDir().mkpath(info.absolutePath())) {
        std::fprintf(stderr, "kestrel: cannot create the directory %s\n", info.absolutePath().toLocal8Bit().constData());
        return false;
    }
    QString why;
    if (!WritePngFile(picture.toImage(), path, why)) {
        std::fprintf(stderr, "kestrel: cannot save the picture %s: %s\n", path.toLocal8Bit().constData(),
                     why.toLocal8Bit().constData());
        return false;
    }
    return true;
}

void PreparePainting() {
    // Styles need a widget application, so without one this does nothing.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Declared after the image, so the painter finishes before the image it draws on is destroyed.
    QPainter painter(&image);
    QStyleOptionGroupBox option;
    option.rect = image.rect();
    option.subControls = QStyle::SC_GroupBoxFrame;
    option.state = QStyle::State_Enabled;
    // The drawn frame is discarded; what remains is whatever Qt and the style set up on their
    // first drawing.
    QApplication::style()->drawComplexControl(QStyle::CC_GroupBox, &option, &painter);
}

}  // namespace kestrel::qt
