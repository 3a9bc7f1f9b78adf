#pragma once
// The designer's list of the names the print defined (variables and fields), with their values as
// tips; a double click or Inserisci asks for the name to be inserted.

#include "reports/engine/ReportLayouter.h"

#include <QWidget>

class QListWidget;

namespace reports {

class DesignerNamesPanel : public QWidget {
    Q_OBJECT
public:
    DesignerNamesPanel(const QStringList &variableNames, const ValueMap &variables, const QStringList &fieldNames,
                       const ValueMap &fields, const QLocale &locale, QWidget *parent = nullptr);

signals:
    void insertRequested(const QString &name);

private:
    QListWidget *m_variables = nullptr, *m_fields = nullptr;
};

}  // namespace reports
