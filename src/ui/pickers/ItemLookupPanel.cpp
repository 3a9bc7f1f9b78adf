#include "ui/pickers/ItemLookupPanel.h"

#include "core/LanguageSection.h"
#include "ui/KeyValidator.h"
#include "ui/pickers/ListHelpers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

QLabel *newLabel(QWidget *dialog, const QString &name)
{
    auto *label = new QLabel(dialog);
    label->setObjectName(name);
    return label;
}

QLineEdit *newField(QWidget *dialog, const QString &name, const char *tag, int maxLength)
{
    auto *field = new QLineEdit(dialog);
    field->setObjectName(name);
    field->setMaxLength(maxLength);
    cKeyValidator::setTag(field, QString::fromLatin1(tag));
    return field;
}

} // namespace

ItemLookupPanel::ItemLookupPanel(QWidget *dialog, const Options &options)
    : QObject(dialog)
{
    QString keyName = options.keyField;
    m_keyLabel = newLabel(dialog, QLatin1String("lbl") + keyName.mid(3));
    m_internalCodeLabel = newLabel(dialog, QStringLiteral("lblCodiceInterno"));
    m_barcodeLabel = newLabel(dialog, QStringLiteral("lblCodiceABarre"));
    m_key = newField(dialog, keyName, "Integer", 6);
    m_key->setAlignment(Qt::AlignCenter);
    m_internalCode = newField(dialog, QStringLiteral("txtCodiceInterno"), "Serial", 10);
    m_barcode = newField(dialog, QStringLiteral("txtCodiceABarre"), "Integer", 13);
    m_barcode->setMinimumWidth(m_barcode->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 15);
    if (options.descriptions) {
        m_descriptionLabel = newLabel(dialog, QStringLiteral("lblDescrizione"));
        m_descriptions = new QComboBox(dialog);
        m_descriptions->setObjectName(QStringLiteral("cmbDescrizione"));
        m_descriptions->setMinimumContentsLength(30);
        m_descriptionLabel->setBuddy(m_descriptions);
        connect(m_descriptions, &QComboBox::activated, this, [this] {
            const int key = fnSelectedItemData(m_descriptions);
            m_key->setText(key > 0 ? QString::number(key) : QString());
            request(Code::Key);
        });
    }
    m_keyLabel->setBuddy(m_key);
    m_internalCodeLabel->setBuddy(m_internalCode);
    m_barcodeLabel->setBuddy(m_barcode);

    for (Code code : {Code::Key, Code::InternalCode, Code::Barcode}) {
        QLineEdit *edit = field(code);
        connect(edit, &QLineEdit::textEdited, this, [this, code](const QString &text) {
            m_pending = code;
            emit edited(code, text);
        });
        connect(edit, &QLineEdit::editingFinished, this, [this, code] {
            emit left(code);
            if (m_pending == code)
                request(code);
        });
    }
}

QLineEdit *ItemLookupPanel::field(Code code) const
{
    switch (code) {
    case Code::InternalCode:
        return m_internalCode;
    case Code::Barcode:
        return m_barcode;
    case Code::Key:
        break;
    }
    return m_key;
}

QLabel *ItemLookupPanel::label(Code code) const
{
    switch (code) {
    case Code::InternalCode:
        return m_internalCodeLabel;
    case Code::Barcode:
        return m_barcodeLabel;
    case Code::Key:
        break;
    }
    return m_keyLabel;
}

void ItemLookupPanel::placeCodes(QGridLayout *grid, int row) const
{
    grid->addWidget(m_keyLabel, row, 0);
    grid->addWidget(m_key, row, 1);
    grid->addWidget(m_internalCodeLabel, row, 2);
    grid->addWidget(m_internalCode, row, 3);
    grid->addWidget(m_barcodeLabel, row, 4);
    grid->addWidget(m_barcode, row, 5);
}

void ItemLookupPanel::placeDescriptions(QGridLayout *grid, int row, int span) const
{
    if (!m_descriptions)
        return;
    grid->addWidget(m_descriptionLabel, row, 0);
    grid->addWidget(m_descriptions, row, 1, 1, span);
}

void ItemLookupPanel::applyTexts(const core::LanguageSection &lang)
{
    m_keyLabel->setText(lang.text("Codice", "Codice"));
    m_internalCodeLabel->setText(lang.text("Codice Interno", "Codice Interno"));
    m_barcodeLabel->setText(lang.text("Codice a Barre", "Codice a Barre"));
    if (m_descriptionLabel)
        m_descriptionLabel->setText(lang.text("Descrizione", "Descrizione"));
}

QString ItemLookupPanel::text(Code code) const
{
    return field(code)->text().trimmed();
}

void ItemLookupPanel::showFound(qint32 key, const QString &internalCode, const QString &barcode)
{
    m_key->setText(QString::number(key));
    m_internalCode->setText(internalCode);
    m_barcode->setText(barcode);
    if (m_descriptions)
        m_descriptions->setCurrentIndex(std::max(0, fnIndexOfItemData(m_descriptions, key)));
}

void ItemLookupPanel::showNone()
{
    m_key->clear();
    m_internalCode->clear();
    m_barcode->clear();
    if (m_descriptions)
        m_descriptions->setCurrentIndex(m_descriptions->count() > 0 ? 0 : -1);
}

void ItemLookupPanel::runPending()
{
    if (m_pending)
        request(*m_pending);
}

void ItemLookupPanel::request(Code code)
{
    m_pending.reset();
    emit lookUpRequested(code);
}
