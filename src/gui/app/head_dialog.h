// The head data of the current file (panel HEAD).
#pragma once

#include <QDialog>

#include "core/data/head_data.h"

namespace quellon::gui {

class HeadDialog : public QDialog {
    Q_OBJECT
  public:
    explicit HeadDialog(const HeadData& head, QWidget* parent = nullptr);

  public slots:
    void HeadDataClose();
};

}  // namespace quellon::gui
