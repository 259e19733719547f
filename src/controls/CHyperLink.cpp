#include "controls/CHyperLink.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "desktop/WarningBox.h"
#include "texts/NumberTemplate.h"
#include "localisation/LocalizedTexts.h"

CHyperLink::CHyperLink(const LocalizedTexts& texts, QWidget* parent) : QLabel(parent), m_texts(texts) {
  setTextFormat(Qt::PlainText);
  setTextInteractionFlags(Qt::NoTextInteraction);
  // Reached by Tab only: a click opens the link and leaves the focus where it was.
  setFocusPolicy(Qt::TabFocus);
}

CHyperLink::~CHyperLink() = default;

void CHyperLink::PreSubclassWindow() {
  if (m_target.isEmpty()) m_target = text();
  if (text().isEmpty()) setText(m_target);

  QFont underlined = font();
  underlined.setUnderline(true);
  setFont(underlined);

  // The same blue in every state: a link here has no visited and no hover colour. Nothing is
  // filled behind the text, so the dialog's background shows through.
  QPalette colours = palette();
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    colours.setColor(group, QPalette::WindowText, QColor(kLinkColour));
  setPalette(colours);
  setAutoFillBackground(false);

  LoadLinkCursor();
}

void CHyperLink::LoadLinkCursor() { setCursor(Qt::PointingHandCursor); }

void CHyperLink::mousePressEvent(QMouseEvent* event) {
  m_pressed = event->button() == Qt::LeftButton;
  QLabel::mousePressEvent(event);
}

// A click is a press and a release of the left button on the link, as on a button, so that
// a press dragged away opens nothing.
void CHyperLink::mouseReleaseEvent(QMouseEvent* event) {
  const bool clicked = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  m_pressed = false;
  QLabel::mouseReleaseEvent(event);
  if (clicked) OnClicked();
}

// Enter and Space open the link, as a click does; the dialog's own Enter (its default button)
// is not pressed meanwhile.
void CHyperLink::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      if (!event->isAutoRepeat()) OnClicked();
      event->accept();
      return;
    default:
      QLabel::keyPressEvent(event);
  }
}

void CHyperLink::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  if (!hasFocus()) return;
  QPainter painter(this);
  QStyleOptionFocusRect frame;
  frame.initFrom(this);
  frame.backgroundColor = palette().color(QPalette::Window);
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
}

void CHyperLink::OnClicked() {
  OpenTarget(m_target, this, [this](LinkOpener::Result result) {
    if (result != LinkOpener::Result::Opened) {
      QApplication::beep();
      ShowOpenError(window(), m_texts, static_cast<int>(result));
    }
    emit OpenFinished(result);
  });
}

void CHyperLink::OpenTarget(const QString& target, QObject* context, LinkOpener::Done done) {
  LinkOpener::Open(target, context, std::move(done));
}

void CHyperLink::ShowOpenError(QWidget* parent, const LocalizedTexts& texts, int code) {
  std::string format = "Не удалось выполнить команду.\r\nКод ошибки: %d.";
  texts.GetString(1001, format);
  WarningBox::Show(parent, texts.ApplicationTitle(), WidgetText(FillNumberTemplate(format, code)));
}
