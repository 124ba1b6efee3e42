// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPixmap>
#include <QWidget>

namespace quorlane {

// The bar under the tool bar that names the channel being read: white bold text on a band of
// the shadow colour, the program's picture at its right.
class CCaptionBar : public QWidget {
  Q_OBJECT

 public:
  explicit CCaptionBar(QWidget* parent);

  QString Text() const { return text_; }
  // Redraws only when the text differs.
  void SetText(const QString& text);
  void SetPicture(const QPixmap& picture);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont CaptionFont() const;

  QString text_ = "Default";
  QPixmap picture_;
};

}  // namespace quorlane
