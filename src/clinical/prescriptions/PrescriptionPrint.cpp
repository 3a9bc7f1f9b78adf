#include "clinical/prescriptions/PrescriptionPrint.h"

#include "archive/Connection.h"
#include "base/Values.h"

#include <utility>

namespace clinical {

int ageOn(const QDate &born, const QDate &day)
{
    if (!born.isValid() || !day.isValid() || day < born)
        return 0;
    int years = day.year() - born.year();
    // One year fewer until the birthday of the year has come (29 February counts from 1 March).
    if (day.month() < born.month() || (day.month() == born.month() && day.day() < born.day()))
        --years;
    return years;
}

PrescriptionPerson readPrescriptionPerson(Connection &connection, qint32 key, const QDate &today)
{
    PrescriptionPerson person;
    if (key <= 0)
        return person;
    ResultSet rs;
    if (!connection.query(QStringLiteral("SELECT [IDAnagrafica], [sCodiceInterno], [sPartitaIVA], [sCodiceFiscale], [sSesso], "
                                         "[dtDataDiNascita], [sIndirizzo], [sCitta], [sProvincia], [sRegMinSanita], "
                                         "[sRegistroIVA], [sREA] FROM [tblAnagrafiche] WHERE [IDAnagrafica] = ?"),
                          rs, {key})
        || rs.rows.isEmpty())
        return person;
    auto text = [&rs](const char *column) { return rs.value(0, QString::fromLatin1(column)).toString().trimmed(); };
    const QString internalCode = text("sCodiceInterno");
    person.code = internalCode.isEmpty() ? QString::number(rs.value(0, QStringLiteral("IDAnagrafica")).toInt()) : internalCode;
    const QString vat = text("sPartitaIVA");
    person.taxId = vat.isEmpty() ? text("sCodiceFiscale") : vat;
    person.sex = text("sSesso");
    const QVariant birth = rs.value(0, QStringLiteral("dtDataDiNascita"));
    const QDate born = birth.typeId() == QMetaType::QDate ? birth.toDate() : values::parseDate(birth.toString());
    if (born.isValid())
        person.age = QString::number(ageOn(born, today));
    person.address = text("sIndirizzo");
    person.town = text("sCitta");
    person.province = text("sProvincia");
    person.regMinSanita = text("sRegMinSanita");
    person.vatRegister = text("sRegistroIVA");
    person.rea = text("sREA");
    return person;
}

QVariantHash prescriptionPrintRow(const PrescriptionValue &value, const QString &patientText, const QString &technicianText,
                                  const PrescriptionPerson &patient, const PrescriptionPerson &technician)
{
    QVariantHash row;
    // A blank rather than an empty text stands for an unticked flag, and also for a field that
    // reads as null.
    auto mark = [&value](const QString &field) { return value(field).toBool() ? QStringLiteral("X") : QStringLiteral(" "); };
    auto put = [&row](const QString &name, const QVariant &v) { row.insert(name, v); };
    // In each pair the name in the print row comes first and the archive field second; only the
    // second is passed to `value`.
    auto marks = [&](std::initializer_list<std::pair<const char *, const char *>> pairs) {
        for (const auto &[name, field] : pairs)
            put(QString::fromLatin1(name), mark(QString::fromLatin1(field)));
    };
    auto texts = [&](std::initializer_list<std::pair<const char *, const char *>> pairs) {
        for (const auto &[name, field] : pairs)
            put(QString::fromLatin1(name), value(QString::fromLatin1(field)).toString());
    };

    // The key stays a variant as delivered, without the conversion to text that the fields in
    // `texts` get.
    put(QStringLiteral("ID"), value(QStringLiteral("IDPrescrizioneMedica")));
    texts({{"Data", "dtData"}});
    put(QStringLiteral("Paziente"), patientText);
    put(QStringLiteral("PazCodice"), patient.code);
    put(QStringLiteral("PazCodFiscPI"), patient.taxId);
    put(QStringLiteral("PazSesso"), patient.sex);
    put(QStringLiteral("PazEta"), patient.age);
    put(QStringLiteral("Odontotecnico"), technicianText);
    put(QStringLiteral("OdoIndirizzo"), technician.address);
    put(QStringLiteral("OdoComune"), technician.town);
    put(QStringLiteral("OdoProvincia"), technician.province);
    put(QStringLiteral("OdoCodFiscPI"), technician.taxId);
    put(QStringLiteral("OdoRegMinSanita"), technician.regMinSanita);
    put(QStringLiteral("OdoRegistroIVA"), technician.vatRegister);
    put(QStringLiteral("OdoREA"), technician.rea);
    texts({{"SiRichiede", "sSiRichiede"}});
    marks({{"Oro", "bLegaOro"}, {"OroPalladio", "bLegaOroPalladio"}, {"Palladiata", "bLegaPalladiata"},
           {"Legavile", "bLegaLegavile"}});
    texts({{"AltroLega", "sLegaAltro"}});
    marks({{"ProtesiFissa", "bLavoroProtesiFissa"}, {"ProtesiMobile", "bLavoroProtesiMobile"},
           {"Scheletrica", "bLavoroScheletrica"}, {"ProtesiProvvisoria", "bLavoroProtesiProvvisoria"},
           {"Combinata", "bLavoroCombinata"}, {"Ortodonzia", "bLavoroOrtodonzia"}, {"ResinaSuScheletrato", "bLavoroResina"}});
    texts({{"AltroLavoro", "sLavoroAltro"}, {"AltriDispositivi", "sAltriDispositivi"}, {"Precauzioni", "sPrecauzioni"}});
    marks({{"Foto", "bDocumentiFoto"}, {"Diapositive", "bDocumentiDiapositive"}, {"RX", "bDocumentiRX"},
           {"ModSviluppatiSup", "bModSviluppatiSup"}, {"ModSviluppatiInf", "bModSviluppatiInf"},
           {"ModStudioSup", "bModStudioSup"}, {"ModStudioInf", "bModStudioInf"}, {"ApparecchioSup", "bApparecchioSup"},
           {"ApparecchioInf", "bApparecchioInf"}, {"Ceratura", "bApparecchioCeratura"}});
    texts({{"AltroApparecchio", "sApparecchioAltro"}});
    marks({{"Siliconi", "bRegSiliconi"}, {"Cere", "bRegCere"}, {"Gesso", "bRegGesso"}, {"ArcoFacciale", "bRegArco"},
           {"Resine", "bRegResine"}, {"Morso", "bRegMorso"}});
    texts({{"AltroRegistrazione", "sRegAltro"}});
    marks({{"Alginato", "bImpronteAlginato"}, {"Silicone", "bImpronteSilicone"}, {"Elastometro", "bImpronteElastometro"}});
    texts({{"AltroImpronte", "sImpronteAltro"}, {"DataImpronte", "dtImpronte"}, {"OraImpronte", "tmImpronte"},
           {"ImpronteDisinfettate", "sImpronteDisinfettate"}});
    // Thirty-two teeth: quadrant "SupDX" and n = 3 read bArcSupDX3 into SchemaSupDX3. The suffixes
    // must match the field names built in frmPrescrizioneMedica::spec().
    for (const char *quadrant : {"SupDX", "SupSX", "InfDX", "InfSX"})
        for (int n = 1; n <= 8; ++n) {
            const QString suffix = QString::fromLatin1(quadrant) + QString::number(n);
            put(QStringLiteral("Schema") + suffix, mark(QStringLiteral("bArc") + suffix));
        }
    for (int n = 1; n <= 3; ++n)
        put(QStringLiteral("Morfologia%1").arg(n), mark(QStringLiteral("bMorfologia%1").arg(n)));
    marks({{"Progetto", "bProgettoTecnico"}, {"Preventivo", "bPreventivo"}});
    // Trial 2 fills ProvaTipo2, ProvaData2 and ProvaOra2 from sTipo2, dtProva2 and tmProva2; the
    // numbers start at 1 here, unlike the window's control names.
    for (int n = 1; n <= 5; ++n) {
        put(QStringLiteral("ProvaTipo%1").arg(n), value(QStringLiteral("sTipo%1").arg(n)).toString());
        put(QStringLiteral("ProvaData%1").arg(n), value(QStringLiteral("dtProva%1").arg(n)).toString());
        put(QStringLiteral("ProvaOra%1").arg(n), value(QStringLiteral("tmProva%1").arg(n)).toString());
    }
    texts({{"Campionario", "sCampionario"}, {"Colore", "sColore"}, {"Caratterizzazioni", "sCaratterizzazioni"},
           {"ConsegnaData", "dtConsegna"}, {"ConsegnaOra", "tmConsegna"}});
    return row;
}

} // namespace clinical
