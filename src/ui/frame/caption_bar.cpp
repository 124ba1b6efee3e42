// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frame/caption_bar.h"

#include <QPainter>

namespace quorlane {

namespace {
// Draws a caption band whose height follows its wrapped text and its picture. Setting either one
// asks the layout for a new size and then repaints. heightForWidth() and paintEvent() share the
// insets and CaptionFont(), so a change to the measuring needs the same change in the drawing.
constexpr int kBandInset = 2;  // button face left above and below the band
constexpr int kTextInset = 4;
}  // namespace

CCaptionBar::CCaptionBar(QWidget* parent) : QWidget(parent) {
  setObjectName("captionBar");
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QFont CCaptionBar::CaptionFont() const {
  QFont caption = font();
  caption.setPointSizeF(caption.pointSizeF() * 1.5);
  caption.setWeight(QFont::DemiBold);
  return caption;
}

void CCaptionBar::SetText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  updateGeometry();
  update();
}

void CCaptionBar::SetPicture(const QPixmap& picture) {
  picture_ = picture;
  updateGeometry();
  update();
}

int CCaptionBar::heightForWidth(int width) const {
  const QFontMetrics metrics(CaptionFont());
  // A width of 200 with a picture 24 wide leaves 200 - 24 - 3 * 4 = 164 for the text; a very
  // narrow bar still gets 1.
  const int textWidth = std::max(1, width - picture_.width() - 3 * kTextInset);
  const int text = metrics.boundingRect(0, 0, textWidth, 10000, Qt::TextWordWrap, text_).height();
  // With a picture 24 high and lower text this gives 24 + 2 * (2 + 4) = 36.
  return std::max(text, picture_.height()) + 2 * (kBandInset + kTextInset);
}

QSize CCaptionBar::sizeHint() const { return {200, heightForWidth(width() > 0 ? width() : 200)}; }

void CCaptionBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& colours = palette();
  painter.fillRect(rect(), colours.color(QPalette::Button));
  const QRect band = rect().adjusted(0, kBandInset, 0, -kBandInset);
  painter.fillRect(band, colours.color(QPalette::Dark));
  QRect inside = band.adjusted(kTextInset, kTextInset, -kTextInset, -kTextInset);
  if (!picture_.isNull()) {
    const QPoint at(inside.right() - picture_.width(), band.center().y() - picture_.height() / 2);
    painter.drawPixmap(at, picture_);
    inside.setRight(at.x() - kTextInset);
  }
  painter.setFont(CaptionFont());
  painter.setPen(Qt::white);
  const QFontMetrics metrics(painter.font());
  // Allows about four lines of text: 164 pixels of room elide at 656, before wrapping.
  const QString shown = metrics.elidedText(text_, Qt::ElideRight, inside.width() * 4);
  painter.drawText(inside.translated(0, 2), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, shown);
}

}  // namespace quorlane
