/*
 * Holds the Qt widgets that need more than a stock Qt class to stand in for model windows. Dialogs
 * turn closing requests into a callback and stay open until the presenter hides them, painted
 * controls lend the model a draw target for one paint event, and the compound widgets lay out
 * their parts again whenever their size changes.
 */
#include "platform/toolkit/qt/PeerWidgets.hpp"

#include "platform/toolkit/Window.hpp"
#include "platform/toolkit/qt/PainterDrawTarget.hpp"

#include <QCloseEvent>
#include <algorithm>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTabBar>

namespace kestrel::qt {

DialogPeer::DialogPeer(QWidget* parent, std::function<void()> onUserClose)
    : QDialog(parent), m_onUserClose(std::move(onUserClose)) {}

void DialogPeer::reject() {
    // The model decides: a modal run ends with Cancel, a modeless dialog
    // hides. Either way the presenter closes this window afterwards.
    if (m_onUserClose)
        m_onUserClose();
}

void DialogPeer::done(int result) {
    // Once SetUserClose has cleared the callback there is no model left to ask, and Qt's own
    // ending applies.
    if (m_onUserClose)
        m_onUserClose();
    else
        QDialog::done(result);
}

void DialogPeer::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (m_onUserClose)
        m_onUserClose();
}

PaintedPeer::PaintedPeer(QWidget* parent, Window& window) : QWidget(parent), m_window(&window) {}

void PaintedPeer::paintEvent(QPaintEvent* event) {
    if (!m_window)
        return;
    QPainter painter(this);
    const QRect r = event->rect();
    const Color bg = m_window->GetBackground();
    painter.fillRect(r, QColor(bg.GetRed(), bg.GetGreen(), bg.GetBlue()));
    PainterDrawTarget target(painter);
    // The target lives on this stack frame, so the previous one must be put back before returning
    // or the model would keep a dangling pointer.
    DrawTarget* previous = m_window->GetDrawTarget();
    m_window->SetDrawTarget(&target);
    m_window->Paint(Rectangle(r.left(), r.top(), r.right(), r.bottom()));
    m_window->SetDrawTarget(previous);
}

TabPeer::TabPeer(QWidget* parent) : QWidget(parent), m_bar(new QTabBar(this)), m_frame(new QFrame(this)) {
    m_frame->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    m_bar->setDrawBase(false);
    m_bar->setExpanding(false);
    m_frame->lower();
}

void TabPeer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int barHeight = m_bar->sizeHint().height();
    m_bar->setGeometry(0, 0, width(), barHeight);
    // The frame starts one pixel inside the bar so that the two touch without a gap: height 200
    // and bar 30 give a frame from 29, 171 high, ending at 200.
    m_frame->setGeometry(0, barHeight - 1, width(), height() - barHeight + 1);
}

SimpleComboPeer::SimpleComboPeer(QWidget* parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_list(new QListWidget(this)) {
    setFocusProxy(m_edit);
    m_list->setUniformItemSizes(true);
}

void SimpleComboPeer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int editHeight = std::min(height(), m_edit->sizeHint().height());
    m_edit->setGeometry(0, 0, width(), editHeight);
    // In a peer 20 high whose edit wants 24, the edit gets 20 and the list 0 rather than -2.
    m_list->setGeometry(0, editHeight + 2, width(), std::max(0, height() - editHeight - 2));
}

void ElidingComboPeer::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    const QString whole = option.currentText;
    // Only the style option is shortened; the combo box keeps the whole text as its item.
    option.currentText = fontMetrics().elidedText(whole, Qt::ElideMiddle, field.width());
    setToolTip(option.currentText == whole ? QString() : whole);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

}  // namespace kestrel::qt
