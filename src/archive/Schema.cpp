#include "archive/Schema.h"

#include <QDate>

// The archive's tables, the print archive's tables and the rows a fresh archive ships with.
//
// Declared text widths are the longest values the program itself writes into a field. Mostly that is
// the limit of the window that edits it; a few fields are wider because other code writes longer texts
// into them: town names copied from the municipality list (up to 34 characters), the password hash, the
// description texts that the document save composes.

namespace {

using schema::DocumentVatSlots;
using schema::DocumentWordingSlots;

// ---- field builders -------------------------------------------------------------------------------

FieldDef keyField(const char *name) { return {QString::fromLatin1(name), FieldKind::Key, 0}; }
FieldDef longField(const char *name) { return {QString::fromLatin1(name), FieldKind::Long, 0}; }
FieldDef doubleField(const char *name) { return {QString::fromLatin1(name), FieldKind::Double, 0}; }
// Text is the one kind that carries a width. The other builders store 0, so a text with no
// declared limit, such as the body of a mail, goes through memoField().
FieldDef textField(const char *name, int width) { return {QString::fromLatin1(name), FieldKind::Text, width}; }
FieldDef memoField(const char *name) { return {QString::fromLatin1(name), FieldKind::Memo, 0}; }
FieldDef dateField(const char *name) { return {QString::fromLatin1(name), FieldKind::Date, 0}; }
FieldDef timeField(const char *name) { return {QString::fromLatin1(name), FieldKind::Time, 0}; }
FieldDef boolField(const char *name) { return {QString::fromLatin1(name), FieldKind::Bool, 0}; }

// Appends `prefix` + first ... `prefix` + last, e.g. sArcSupDX1 ... sArcSupDX8.
void addSeries(QList<FieldDef> &fields, const char *prefix, int first, int last, FieldKind kind, int width = 0)
{
    // Both ends are included: "tmProva" with 1 and 5 gives tmProva1 to tmProva5, and a `first`
    // above `last` adds nothing. The width is kept for text alone, so a width passed along with
    // another kind has no effect.
    for (int n = first; n <= last; ++n)
        fields.append({QString::fromLatin1(prefix) + QString::number(n), kind, kind == FieldKind::Text ? width : 0});
}

// The four half-arches in the order the dental scheme and every print follow.
void addArches(QList<FieldDef> &fields, const char *prefix, FieldKind kind, int width = 0)
{
    // Four sides of eight positions make 32 fields, side by side: "sArc" gives sArcSupDX1 to
    // sArcSupDX8, then sArcSupSX1, and so on to sArcInfSX8. The joined name is a temporary that
    // lives until the addSeries() call returns, which is long enough because addSeries() copies it
    // into a QString.
    for (const char *side : {"SupDX", "SupSX", "InfDX", "InfSX"})
        addSeries(fields, (QByteArray(prefix) + side).constData(), 1, 8, kind, width);
}

// A non-unique index named "idx" + table + "_" + the fields joined by "_" (index names are global in
// the archive, so the table name keeps them apart).
IndexDef index(const QString &table, const QStringList &fields)
{
    // For example, tblDiario with the single field IDCartellaClinica gives
    // idxtblDiario_IDCartellaClinica. The name follows from the field list and its order, so
    // changing either one also changes the name of the index.
    return {QLatin1String("idx") + table + QLatin1Char('_') + fields.join(QLatin1Char('_')), fields, false};
}

// Puts one definition together. `key` is stored as a name and is not checked against `fields`, so
// a misspelt key goes unnoticed here. No relation to other tables is recorded: a field such as
// IDCategoria is just a whole number to the schema, whatever table it points to.
TableDef table(const char *name, const char *key, QList<FieldDef> fields, const QList<QStringList> &indexes = {})
{
    TableDef def;
    def.name = QString::fromLatin1(name);
    def.keyField = QString::fromLatin1(key);
    // `fields` is this function's own copy, so its contents can be handed over. From here on the
    // parameter must not be read; the list is in def.fields.
    def.fields = std::move(fields);
    // Index names are made from def.name, so the name has to be set before this loop runs.
    for (const QStringList &indexFields : indexes)
        def.indexes.append(index(def.name, indexFields));
    return def;
}

// ---- the practice archive -------------------------------------------------------------------------

TableDef tblAzienda()
{
    return table("tblAzienda", "IDAzienda",
                 {
                     keyField("IDAzienda"),
                     textField("sCognomeRS", 60),
                     textField("sNome", 60),
                     textField("sIndirizzo", 50),
                     textField("sCitta", 50), // filled from tblComuni.sComune by the town look-up
                     textField("sCap", 5),
                     textField("sProvincia", 2),
                     textField("sRegione", 3),
                     textField("sNazione", 3),
                     textField("sTelefono", 30),
                     textField("sTelefax", 30),
                     textField("sCellulare", 30),
                     textField("sEMail", 70),
                     textField("sSitoWeb", 100),
                     textField("sCodiceFiscale", 16),
                     textField("sPartitaIVA", 24),
                     textField("sCCIAA", 10),
                     textField("sRegistroIVA", 10),
                     textField("sUsername", 10),
                     textField("sPassword", 255), // holds the salted hash, not the typed password
                     textField("sConferma", 255),
                     boolField("bAutoLogin"),
                     // The mail server's password of the practice (read from the first row), kept here
                     // in the encrypted archive and never in the settings file.
                     textField("sPasswordPosta", 255),
                     textField("sRuolo", 20), // "Amministratore" or "Operatore"; empty: an account of an archive made before roles
                     boolField("bDisabilitato"), // the account may no longer log in (kept: the register names it)
                 });
}

TableDef tblAnagrafiche()
{
    return table("tblAnagrafiche", "IDAnagrafica",
                 {
                     keyField("IDAnagrafica"),
                     textField("sCodiceInterno", 10),
                     longField("IDCategoria"),
                     longField("IDTitolo"),
                     textField("sCognomeRS", 60),
                     textField("sNome", 60),
                     textField("sIndirizzo", 50),
                     textField("sCitta", 50),          // filled from tblComuni.sComune
                     textField("sCap", 5),
                     textField("sProvincia", 2),
                     textField("sRegione", 3),
                     textField("sNazione", 3),
                     textField("sTelefono", 30),
                     textField("sTelefax", 30),
                     textField("sCellulare", 30),
                     textField("sEMail", 70),
                     textField("sSitoWeb", 100),
                     textField("sSesso", 1),
                     dateField("dtDataDiNascita"),
                     textField("sLuogoDiNascita", 50), // filled from tblComuni.sComune
                     boolField("bNascitaEstero"),
                     textField("sCodiceFiscale", 16),
                     textField("sPartitaIVA", 24),
                     textField("sCCIAA", 10),
                     textField("sRegistroIVA", 10),
                     textField("sREA", 10),
                     textField("sRegMinSanita", 10),
                     textField("sNote", 255),
                     // The person opposes sending their health expenses to the Sistema Tessera Sanitaria.
                     boolField("bOpposizione730"),
                     // The person agrees to be reminded of appointments by e-mail.
                     boolField("bConsensoPromemoria"),
                 },
                 // The lists of one category by name (the patients, the collaborators) read from the last
                 // index alone, in its order.
                 {{QStringLiteral("sCognomeRS"), QStringLiteral("sNome")}, {QStringLiteral("IDCategoria")},
                  {QStringLiteral("IDCategoria"), QStringLiteral("sCognomeRS"), QStringLiteral("sNome")}});
}

// seedDescriptions() fills this table and addresses its text column as sDescrizione, so renaming
// that column means changing the seed helper too. The same holds for tblTipiDocumento,
// tblTipiPagamento and tblTitoli.
TableDef tblCategorie()
{
    return table("tblCategorie", "IDCategoria", {keyField("IDCategoria"), textField("sDescrizione", 30)});
}

// dPercentuale holds the rate in percent and not as a fraction: the seed rows store 22.0 for 22%.
// A rate of 0.0 is a valid row, used for exempt and excluded amounts, so zero does not mean that
// the rate is missing.
TableDef tblAliquoteIVA()
{
    return table("tblAliquoteIVA", "IDAliquotaIVA",
                 {keyField("IDAliquotaIVA"), textField("sDescrizione", 30), doubleField("dPercentuale"),
                  textField("sNote", 255)});
}

// bLocked is stored with each row. Among the seeded classes it is set for key 1 alone.
TableDef tblClassi()
{
    return table("tblClassi", "IDClasse",
                 {keyField("IDClasse"), textField("sDescrizione", 30), textField("sNote", 255), boolField("bLocked")});
}

// The abbreviation has room for two characters, which the seeded ones ("NR", "KG") fill
// completely. A longer abbreviation needs a wider column here first.
TableDef tblUnitaDiMisura()
{
    return table("tblUnitaDiMisura", "IDUnitaDiMisura",
                 {keyField("IDUnitaDiMisura"), textField("sDescrizione", 30), textField("sAbbreviazione", 2),
                  textField("sNote", 255)});
}

TableDef tblTitoli()
{
    return table("tblTitoli", "IDTitolo", {keyField("IDTitolo"), textField("sDescrizione", 30), textField("sNote", 255)});
}

// The town list that the address fields are filled from. sComune is as wide as the sCitta and
// sLuogoDiNascita columns that receive it (50), so a copied name cannot be too long for them. The
// index is on the name, the column the look-up goes by.
TableDef tblComuni()
{
    return table("tblComuni", "IDComune",
                 {
                     keyField("IDComune"),
                     textField("sComune", 50), // the longest Italian municipality has 34 characters
                     textField("sProvincia", 2),
                     textField("sRegione", 3),
                     textField("sNazione", 3),
                     textField("sPrefisso", 4),
                     textField("sCap", 5),
                     textField("sCapMax", 5),
                     textField("sCab", 6),
                     textField("sCodiceCatastale", 4),
                 },
                 {{QStringLiteral("sComune")}});
}

// Code (10), bar code (13), description (50) and note (255) are as wide as the matching fields of
// addLineValues(), so the texts of an item fit a line unchanged. If one of these is widened, the
// line needs the same change. Each of the four indexes covers one column, for finding items by
// description, class, code or bar code.
TableDef tblVociDiListino()
{
    return table("tblVociDiListino", "IDVoceDiListino",
                 {
                     keyField("IDVoceDiListino"),
                     textField("sCodiceInterno", 10),
                     textField("sCodiceABarre", 13),
                     longField("IDClasse"),
                     textField("sDescrizione", 50),
                     longField("IDAliquotaIVA"),
                     longField("IDUnitaDiMisura"),
                     doubleField("dPrezzo"),
                     textField("sNote", 255),
                     doubleField("dScorta1"),
                     doubleField("dScorta2"),
                     doubleField("dScorta3"),
                     doubleField("dMinima"),
                     textField("sImmagine", 255),
                 },
                 {{QStringLiteral("sDescrizione")},
                  {QStringLiteral("IDClasse")},
                  {QStringLiteral("sCodiceInterno")},
                  {QStringLiteral("sCodiceABarre")}});
}

// The priced line shared by macro lines, treatments and document lines.
void addLineValues(QList<FieldDef> &fields, int descriptionWidth)
{
    // Appends nine fields behind those already in the list, so callers put their own keys in
    // first. In tblVociAssociate, which starts with three, sCodiceInterno lands at position 3 and
    // sNote at 11, counting from 0. A change here alters tblVociAssociate, tblPrestazioni and
    // tblRighe together; only the width of the description is left to the caller.
    fields << textField("sCodiceInterno", 10) << textField("sDescrizione", descriptionWidth) << doubleField("dPrezzo")
           << doubleField("dQuantita") << doubleField("dTotale") << textField("sCodiceABarre", 13)
           << longField("IDUnitaDiMisura") << longField("IDAliquotaIVA") << textField("sNote", 255);
}

// The lines of a macro, one row for each item in it, tied to tblMacro through IDMacro. The index
// on IDMacro finds the lines of one macro without reading those of the others.
TableDef tblVociAssociate()
{
    QList<FieldDef> fields{keyField("IDVoceAssociata"), longField("IDMacro"), longField("IDVoceDiListino")};
    addLineValues(fields, 50);
    return table("tblVociAssociate", "IDVoceAssociata", fields, {{QStringLiteral("IDMacro")}});
}

// Holds only the heading of a macro. Prices and quantities are in its lines in tblVociAssociate,
// so there is no amount here to keep in step with them.
TableDef tblMacro()
{
    return table("tblMacro", "IDMacro",
                 {keyField("IDMacro"), textField("sCodiceInterno", 10), textField("sCodiceABarre", 13),
                  textField("sDescrizione", 30), textField("sNote", 255)});
}

// With the generated series the table has 79 fields: 4 at the start, 32 texts, 32 yes/no marks, 2
// more texts and 9 questionnaire answers.
TableDef tblCartelleCliniche()
{
    QList<FieldDef> fields{keyField("IDCartellaClinica"), longField("IDPaziente"), dateField("dtData"),
                           textField("sCodiceInterno", 10)};
    // Both calls produce the same 32 endings, so the text and the mark of one position share a
    // suffix, as in sArcSupDX1 and bArcSupDX1. By position in the field list they are 32 apart.
    addArches(fields, "sArc", FieldKind::Text, 20);
    addArches(fields, "bArc", FieldKind::Bool);
    fields << textField("sProtesi", 255) << textField("sIndicazioni", 255);
    // The print table of the clinical records declares its own Questionario1 to Questionario9. A
    // tenth answer has to be added to both ranges.
    addSeries(fields, "bQuestionario", 1, 9, FieldKind::Bool);
    return table("tblCartelleCliniche", "IDCartellaClinica", fields, {{QStringLiteral("IDPaziente")}});
}

// Has the same fields in the same order as tblRighe, except for the name of the key and the width
// of the description (50 here, 100 there). A treatment's description therefore fits a document
// line, while the reverse does not hold for texts above 50 characters. The indexes serve the
// treatments of one clinical record and those of one patient.
TableDef tblPrestazioni()
{
    QList<FieldDef> fields{keyField("IDPrestazione"), longField("IDCartellaClinica"), longField("IDVoceDiListino"),
                           longField("IDPaziente"), longField("IDDocumentoFiscale")};
    addLineValues(fields, 50);
    fields << boolField("bFatturato");
    return table("tblPrestazioni", "IDPrestazione", fields,
                 {{QStringLiteral("IDCartellaClinica")}, {QStringLiteral("IDPaziente")}});
}

TableDef tblDiario()
{
    // As the start-up schema update has always created it.
    return table("tblDiario", "IDDiario",
                 {keyField("IDDiario"), longField("IDPaziente"), longField("IDCartellaClinica"), dateField("dtData"),
                  textField("sDescrizione", 255), memoField("sNote")},
                 {{QStringLiteral("IDCartellaClinica")}});
}

// sImmagine is a text of at most 255 characters, so the row can refer to a picture but does not
// contain its data. The index finds the plates of one clinical record.
TableDef tblLastre()
{
    return table("tblLastre", "IDLastra",
                 {keyField("IDLastra"), longField("IDCartellaClinica"), textField("sNumeroLastra", 10),
                  textField("sDescrizione", 50), textField("sNote", 255), textField("sImmagine", 255),
                  dateField("dtData")},
                 {{QStringLiteral("IDCartellaClinica")}});
}

// One row holds a whole prescription to a dental technician. Fields with names of their own are
// listed one by one and the numbered ones are generated after them, so the order of the finished
// list is that of the calls. The table has no index besides what its key provides.
TableDef tblPrescrizioniMediche()
{
    QList<FieldDef> fields{
        keyField("IDPrescrizioneMedica"),
        longField("IDPaziente"),
        longField("IDOdontotecnico"),
        dateField("dtData"),
        memoField("sSiRichiede"),
        boolField("bLegaOro"),
        boolField("bLegaOroPalladio"),
        boolField("bLegaPalladiata"),
        boolField("bLegaLegavile"),
        textField("sLegaAltro", 25),
        boolField("bLavoroProtesiFissa"),
        boolField("bLavoroProtesiMobile"),
        boolField("bLavoroScheletrica"),
        boolField("bLavoroProtesiProvvisoria"),
        boolField("bLavoroCombinata"),
        boolField("bLavoroOrtodonzia"),
        boolField("bLavoroResina"),
        textField("sLavoroAltro", 25),
        textField("sAltriDispositivi", 50),
        textField("sPrecauzioni", 50),
        boolField("bDocumentiFoto"),
        boolField("bDocumentiDiapositive"),
        boolField("bDocumentiRX"),
        boolField("bModSviluppatiSup"),
        boolField("bModSviluppatiInf"),
        boolField("bModStudioSup"),
        boolField("bModStudioInf"),
        boolField("bApparecchioSup"),
        boolField("bApparecchioInf"),
        boolField("bApparecchioCeratura"),
        textField("sApparecchioAltro", 50),
        boolField("bRegSiliconi"),
        boolField("bRegCere"),
        boolField("bRegGesso"),
        boolField("bRegArco"),
        boolField("bRegResine"),
        boolField("bRegMorso"),
        textField("sRegAltro", 50),
        boolField("bImpronteAlginato"),
        boolField("bImpronteSilicone"),
        boolField("bImpronteElastometro"),
        textField("sImpronteAltro", 50),
        dateField("dtImpronte"),
        timeField("tmImpronte"),
        textField("sImpronteDisinfettate", 50),
    };
    // Only the yes/no marks of the arches are kept here. The 20-character texts per position exist
    // in tblCartelleCliniche alone.
    addArches(fields, "bArc", FieldKind::Bool);
    addSeries(fields, "bMorfologia", 1, 3, FieldKind::Bool);
    fields << boolField("bProgettoTecnico") << boolField("bPreventivo");
    // The three series follow one another, so the parts of one try-in belong together by number
    // and not by place: sTipo2, dtProva2 and tmProva2 are five fields apart from each other. The
    // print table interleaves its ProvaTipo, ProvaData and ProvaOra fields instead, so the two
    // layouts must be matched by name.
    addSeries(fields, "sTipo", 1, 5, FieldKind::Text, 50);
    addSeries(fields, "dtProva", 1, 5, FieldKind::Date);
    addSeries(fields, "tmProva", 1, 5, FieldKind::Time);
    fields << textField("sCampionario", 50) << textField("sColore", 50) << textField("sCaratterizzazioni", 50)
           << dateField("dtConsegna") << timeField("tmConsegna");
    return table("tblPrescrizioniMediche", "IDPrescrizioneMedica", fields);
}

TableDef tblAppuntamenti()
{
    return table("tblAppuntamenti", "IDAppuntamento",
                 {keyField("IDAppuntamento"), longField("IDUtente"), longField("IDPaziente"), dateField("dtData"),
                  textField("sOra", 5), textField("sNote", 255),
                  // The recall kind the visit is for (tblTipiRichiamo), 0 for none.
                  longField("IDTipoRichiamo"),
                  // The e-mail reminder: sent (the server took it), when it was tried last, and what came of it.
                  boolField("bPromemoriaInviato"), dateField("dtPromemoria"), timeField("tmPromemoria"),
                  textField("sEsitoPromemoria", 255)},
                 // A collaborator's day, the day of every collaborator (the today panel), and a patient's
                 // visits (last visit, next appointment, recall dates).
                 {{QStringLiteral("IDUtente"), QStringLiteral("dtData")}, {QStringLiteral("dtData")},
                  {QStringLiteral("IDPaziente"), QStringLiteral("dtData")}});
}

TableDef tblDocumentiFiscali()
{
    return table("tblDocumentiFiscali", "IDDocumentoFiscale",
                 {
                     keyField("IDDocumentoFiscale"),
                     longField("IDTipoDocumento"),
                     longField("lNumero"),
                     dateField("dtData"),
                     longField("IDIntestatario"),
                     longField("IDTipoPagamento"),
                     doubleField("dTotaleRighe"),
                     doubleField("dTotaleIVA"),
                     doubleField("dAcconti"),
                     doubleField("dSconto"),
                     doubleField("dBollo"),
                     doubleField("dImportoDovuto"),
                     boolField("bPerAcconto"),
                     boolField("bDefinitivo"),
                     // The final document a credit note corrects (0 for every other document).
                     longField("IDDocumentoStornato"),
                     // The collaborator (category 4) the document's money goes to; 0 for none.
                     longField("IDCollaboratore"),
                 },
                 // The search by number, the holder's documents, the period of the document search, and the
                 // credit note of a document.
                 {{QStringLiteral("IDTipoDocumento"), QStringLiteral("lNumero")}, {QStringLiteral("IDIntestatario")},
                  {QStringLiteral("dtData")}, {QStringLiteral("IDDocumentoStornato")}});
}

// The seed rows give the keys 1 to 6 their meaning, and IDTipoDocumento in tblDocumentiFiscali
// refers to them.
TableDef tblTipiDocumento()
{
    return table("tblTipiDocumento", "IDTipoDocumento", {keyField("IDTipoDocumento"), textField("sDescrizione", 30)});
}

// Documents, down payments and cash movements all refer to these keys through their own
// IDTipoPagamento.
TableDef tblTipiPagamento()
{
    return table("tblTipiPagamento", "IDTipoPagamento", {keyField("IDTipoPagamento"), textField("sDescrizione", 30)});
}

// The lines of the fiscal documents. They repeat the layout of tblPrestazioni but are read by
// document, hence the single index on IDDocumentoFiscale.
TableDef tblRighe()
{
    QList<FieldDef> fields{keyField("IDRiga"), longField("IDCartellaClinica"), longField("IDVoceDiListino"),
                           longField("IDPaziente"), longField("IDDocumentoFiscale")};
    // A down-payment document's line reads date + " - " + the down payment's description.
    addLineValues(fields, 100);
    fields << boolField("bFatturato");
    return table("tblRighe", "IDRiga", fields, {{QStringLiteral("IDDocumentoFiscale")}});
}

TableDef tblAcconti()
{
    return table("tblAcconti", "IDAcconto",
                 {
                     keyField("IDAcconto"),
                     longField("IDAnagrafica"),
                     dateField("dtData"),
                     longField("IDTipoPagamento"),
                     doubleField("dImporto"),
                     textField("sDescrizione", 100), // type name + " n. " + number + " del " + date when acknowledged
                     textField("sNote", 255),
                     boolField("bFatturato"),
                     longField("IDDocumentoFiscale"),
                     longField("IDPerAcconto"),
                     // The cash-book movement that recorded its receipt; 0 for one received before the
                     // program wrote them (an older archive) or none.
                     longField("IDMovimentoCassa"),
                 },
                 {{QStringLiteral("IDAnagrafica")}, {QStringLiteral("IDDocumentoFiscale")}});
}

// The second index holds all ten fields of the table. Its first three give the order of the
// listing, and the other seven are there only so that the values can be read from the index. A
// field added to the table and shown in that listing has to be added at the end of this index too;
// otherwise each movement costs a visit to its row again. In the other indexes the amounts come
// last for the same reason.
TableDef tblMovimentiCassa()
{
    return table("tblMovimentiCassa", "IDMovimentoCassa",
                 {
                     keyField("IDMovimentoCassa"),
                     dateField("dtData"),
                     longField("IDAnagrafica"),
                     textField("sDescrizione", 100),
                     longField("IDTipoPagamento"),
                     doubleField("dDare"),
                     doubleField("dAvere"),
                     textField("sNote", 255),
                     longField("IDDocumentoFiscale"),
                     longField("IDUtente"),
                 },
                 // The period sums of the cash book and a year's monthly sums of the statistics without
                 // reading the rows; the cash book's listing of a period in its order (date, description,
                 // key) read from one index holding every field, so a year's movements are one range scan
                 // rather than a row seek each; a collaborator's year for the statistics; a person's
                 // movements.
                 {{QStringLiteral("dtData"), QStringLiteral("IDTipoPagamento"), QStringLiteral("dDare"), QStringLiteral("dAvere")},
                  {QStringLiteral("dtData"), QStringLiteral("sDescrizione"), QStringLiteral("IDMovimentoCassa"),
                   QStringLiteral("IDTipoPagamento"), QStringLiteral("dDare"), QStringLiteral("dAvere"),
                   QStringLiteral("IDAnagrafica"), QStringLiteral("IDDocumentoFiscale"), QStringLiteral("IDUtente"),
                   QStringLiteral("sNote")},
                  {QStringLiteral("IDUtente"), QStringLiteral("dtData"), QStringLiteral("dDare"), QStringLiteral("dAvere")},
                  {QStringLiteral("IDAnagrafica")}});
}

// Quantities in and out have separate columns, so a movement's direction does not depend on a
// sign. iMagazzino is declared as a whole number like the keys and has no range check here. The
// index finds the movements of one item.
TableDef tblMovimentiMagazzino()
{
    return table("tblMovimentiMagazzino", "IDMovimentoMagazzino",
                 {
                     keyField("IDMovimentoMagazzino"),
                     longField("IDVoceDiListino"),
                     dateField("dtData"),
                     longField("iMagazzino"), // warehouse 1, 2 or 3
                     doubleField("dQuantitaIN"),
                     doubleField("dQuantitaOUT"),
                     textField("sDescrizione", 100),
                 },
                 {{QStringLiteral("IDVoceDiListino")}});
}

// The body is a memo because a mail can be longer than the 255 characters allowed for the subject.
// Recipients are not stored here but in tblDestinatari.
TableDef tblEMail()
{
    return table("tblEMail", "IDEMail",
                 {keyField("IDEMail"), dateField("dtData"), textField("sOggetto", 255), textField("sAllegato", 255),
                  memoField("sCorpo")});
}

// Links mails to people, with one row per recipient, so a mail to three people has three rows with
// the same IDEMail. The index on IDEMail collects them.
TableDef tblDestinatari()
{
    return table("tblDestinatari", "IDDestinatario",
                 {keyField("IDDestinatario"), longField("IDEMail"), longField("IDAnagrafica")},
                 {{QStringLiteral("IDEMail")}});
}

// The practice's settings of the health-expense transmission (Sistema Tessera Sanitaria): one row per
// setting, shared by every workstation.
TableDef tblImpostazioniTS()
{
    return table("tblImpostazioniTS", "IDImpostazioneTS",
                 {keyField("IDImpostazioneTS"), textField("sChiave", 50), textField("sValore", 255)},
                 {{QStringLiteral("sChiave")}});
}

// The batches of health expenses registered as sent, with the portal's protocol.
TableDef tblInviiTS()
{
    return table("tblInviiTS", "IDInvioTS",
                 {
                     keyField("IDInvioTS"),
                     longField("lAnno"),
                     dateField("dtDataInvio"),
                     textField("sProtocollo", 50),
                     textField("sFile", 255),
                     longField("lDocumenti"),
                 },
                 {{QStringLiteral("lAnno")}});
}

// The documents of each batch: the identity sent (idSpesa), the operation and a hash of the data sent,
// and what a later withdrawal needs of a document that no longer exists.
TableDef tblDocumentiInviatiTS()
{
    return table("tblDocumentiInviatiTS", "IDDocumentoInviatoTS",
                 {
                     keyField("IDDocumentoInviatoTS"),
                     longField("IDInvioTS"),
                     longField("IDDocumentoFiscale"),
                     textField("sOperazione", 1),
                     textField("sHash", 64),
                     textField("sPartitaIVA", 11),
                     dateField("dtDataEmissione"),
                     longField("lDispositivo"),
                     textField("sNumDocumento", 20),
                     dateField("dtDataPagamento"),
                     textField("sTipoSpesa", 2),
                     doubleField("dImporto"),
                     textField("sIntestatario", 121),
                 },
                 {{QStringLiteral("IDInvioTS")}, {QStringLiteral("IDDocumentoFiscale")}});
}

// The kinds of recall the practice keeps (hygiene, check-up...): the months between two visits (0: no
// date is proposed) and the price-list class whose treatments count as a visit of the kind (0: none).
TableDef tblTipiRichiamo()
{
    return table("tblTipiRichiamo", "IDTipoRichiamo",
                 {keyField("IDTipoRichiamo"), textField("sDescrizione", 30), longField("lMesi"), longField("IDClasse"),
                  textField("sNote", 255)});
}

// A patient's recall of one kind: the date last done (the latest of the date entered and the visits of
// the kind), the next date due, the collaborator of the latest visit, and the last contact about it.
TableDef tblRichiami()
{
    return table("tblRichiami", "IDRichiamo",
                 {keyField("IDRichiamo"), longField("IDPaziente"), longField("IDTipoRichiamo"), longField("IDUtente"),
                  dateField("dtUltimoInserito"), dateField("dtUltimo"), dateField("dtProssimo"), dateField("dtContatto"),
                  textField("sNoteContatto", 255)},
                 {{QStringLiteral("IDPaziente")}, {QStringLiteral("dtProssimo")}});
}

// The texts of the messages the program writes for the practice (the appointment reminder, the recall):
// subject and body with fields in square brackets.
TableDef tblModelliMessaggio()
{
    return table("tblModelliMessaggio", "IDModelloMessaggio",
                 {keyField("IDModelloMessaggio"), textField("sDescrizione", 50), textField("sOggetto", 255),
                  memoField("sCorpo")});
}

// Who did what to which row, when and where: one row an event, only ever added (archive/AuditTrail.h).
// sCampi holds the fields an event touched as JSON (name, value before, value after).
TableDef tblRegistroAttivita()
{
    TableDef def = table(schema::AuditTable, "IDRegistroAttivita",
                         {
                             keyField("IDRegistroAttivita"),
                             dateField("dtData"),
                             timeField("tmOra"),
                             longField("IDUtente"),   // tblAzienda.IDAzienda of the account logged in
                             textField("sUtente", 30), // its user name, as it was then
                             textField("sPostazione", 64),
                             textField("sFinestra", 40),
                             textField("sTabella", 40),
                             longField("lChiave"),    // the key of the row in sTabella
                             longField("IDPaziente"), // the person the row belongs to (0: none)
                             textField("sAzione", 12),
                             memoField("sCampi"),
                         },
                         {{QStringLiteral("IDPaziente")}, {QStringLiteral("dtData")},
                          {QStringLiteral("sTabella"), QStringLiteral("lChiave")}});
    def.appendOnly = true;
    return def;
}

QList<TableDef> buildArchiveTables()
{
    return {
        tblAzienda(),        tblAnagrafiche(),      tblCategorie(),          tblAliquoteIVA(),
        tblClassi(),         tblUnitaDiMisura(),    tblTitoli(),             tblComuni(),
        tblVociDiListino(),  tblVociAssociate(),    tblMacro(),              tblCartelleCliniche(),
        tblPrestazioni(),    tblDiario(),           tblLastre(),             tblPrescrizioniMediche(),
        tblAppuntamenti(),   tblDocumentiFiscali(), tblTipiDocumento(),      tblTipiPagamento(),
        tblRighe(),          tblAcconti(),          tblMovimentiCassa(),     tblMovimentiMagazzino(),
        tblEMail(),          tblDestinatari(),      tblImpostazioniTS(),     tblInviiTS(),
        tblDocumentiInviatiTS(), tblTipiRichiamo(),     tblRichiami(),           tblModelliMessaggio(),
        tblRegistroAttivita(),
    };
}

// ---- the print archive ----------------------------------------------------------------------------
//
// Print tables hold display values: names instead of keys, texts as shown. Texts are declared 255 wide
// (long texts as memo), yes/no marks as one-character texts ("X" or " "), keys and counts as whole
// numbers, amounts, percentages and quantities as numbers, dates as dates.

constexpr int PrintText = 255;

// Gives display texts one common width, so the print tables need not follow the differing widths
// of the archive.
FieldDef printText(const char *name) { return textField(name, PrintText); }
// One character is enough for "X" or a blank. The value is a text, so code that fills a print
// table has to turn a yes/no of the archive into one of the two.
FieldDef printMark(const char *name) { return textField(name, 1); }

// Appends in the order of the names given. The order of calls in a print table function is
// therefore the order of its columns.
void addPrintTexts(QList<FieldDef> &fields, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        fields << printText(name);
}

void addPrintMarks(QList<FieldDef> &fields, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        fields << printMark(name);
}

// ID is a plain whole number in the print tables, not a field of the Key kind, although table() is
// told its name as the key. The same goes for the other print tables that name ID as their key.
TableDef printAzienda()
{
    QList<FieldDef> fields{longField("ID")};
    addPrintTexts(fields, {"CognomeRS", "Nome", "Indirizzo", "Citta", "Cap", "Provincia", "Telefono", "Telefax",
                           "Cellulare", "EMail", "SitoWeb", "CodiceFiscale", "PartitaIVA", "CCIAA", "RegistroIVA",
                           "AppTitle", "AppCopyright"});
    // Adds 18 numbered fields, six each for numbers, texts and dates. Their names do not say what
    // they hold, so the code that fills them and the report that reads them must agree on the
    // number.
    addSeries(fields, "numField", 1, 6, FieldKind::Double);
    addSeries(fields, "strField", 1, 6, FieldKind::Text, PrintText);
    addSeries(fields, "dtField", 1, 6, FieldKind::Date);
    fields << longField("nPagine");
    return table("tblAzienda", "ID", fields);
}

// Covers the simple lists that consist of a code and a description. Extra fields go behind
// Descrizione: tblUnitaDiMisura becomes ID, Codice, Descrizione, Abbreviazione, while tblClassi
// keeps just the first three.
TableDef printCodeDescription(const char *name, std::initializer_list<FieldDef> extra = {})
{
    QList<FieldDef> fields{longField("ID"), longField("Codice"), printText("Descrizione")};
    for (const FieldDef &field : extra)
        fields << field;
    return table(name, "ID", fields);
}

// Has the columns of the archive's town list without their type letter, so sCapMax becomes CapMax,
// plus ID and Codice in front. Postcodes and prefixes remain texts, which keeps their leading
// zeros.
TableDef printComuni()
{
    QList<FieldDef> fields{longField("ID"), longField("Codice")};
    addPrintTexts(fields, {"Comune", "Provincia", "Regione", "Nazione", "Prefisso", "Cap", "CapMax", "Cab",
                           "CodiceCatastale"});
    return table("tblComuni", "ID", fields);
}

// Paziente holds the name, where the archive row has the key IDPaziente. The collaborator has no
// column here.
TableDef printAppuntamenti()
{
    return table("tblAppuntamenti", "ID",
                 {longField("ID"), dateField("Data"), printText("Ora"), printText("Paziente"), printText("Note")});
}

// Note is a memo, as sNote is in the archive table, because a diary entry can exceed the 255
// characters of a print text.
TableDef printDiario()
{
    return table("tblDiario", "ID", {longField("ID"), printText("Descrizione"), memoField("Note"), dateField("Data")});
}

TableDef printVociDiListino()
{
    // Rows are items, macro lines, treatments and document lines; `ID` is the item key, which repeats
    // (the same item on two lines, several free lines with key 0), so this table has no key.
    QList<FieldDef> fields{longField("ID"), longField("Codice")};
    addPrintTexts(fields, {"CodiceInterno", "CodiceABarre", "Descrizione", "Classe", "UnitaDiMisura"});
    fields << doubleField("AliquotaIVA") << doubleField("Prezzo") << doubleField("Scorta1") << doubleField("Scorta2")
           << doubleField("Scorta3") << doubleField("Minima") << doubleField("Situazione") << printText("Immagine")
           << dateField("Data") << doubleField("Quantita") << doubleField("Totale") << printText("Note");
    // The VAT rate by its name ("22 %", "0 % Esente art. 10"), beside its bare percentage.
    fields << printText("DescrizioneIVA");
    return table("tblVociDiListino", "", fields);
}

// Anagrafica, Collaboratore and TipoPagamento take the names that the archive's keys point to. The
// key of the linked document is not carried over.
TableDef printMovimentiCassa()
{
    QList<FieldDef> fields{longField("ID"), longField("Codice"), dateField("Data")};
    addPrintTexts(fields, {"Anagrafica", "Collaboratore", "TipoPagamento", "Descrizione"});
    fields << doubleField("Dare") << doubleField("Avere") << printText("Note");
    return table("tblMovimentiCassa", "ID", fields);
}

TableDef printDocumentiFiscali()
{
    QList<FieldDef> fields{longField("ID"),          longField("Codice"),       printText("TipoDocumento"),
                           longField("Numero"),     dateField("Data"),         doubleField("TotaleRighe"),
                           doubleField("TotaleIVA"), doubleField("Acconti"),   doubleField("Sconto"),
                           doubleField("ImportoDovuto"), printText("TipoPagamento"), printText("CodiceIntestatario")};
    addPrintTexts(fields, {"CognomeRS", "Nome", "Indirizzo", "Citta", "Cap", "Provincia", "CodiceFiscale",
                           "PartitaIVA"});
    fields << doubleField("Bollo") << longField("PerAcconto"); // 1 or 0
    // What a reader adds up: the lines' total with VAT (TotaleRighe is their net), the VAT per rate in
    // slots filled from the first (a rate's name, net, VAT, and for a 0 % rate the law's reference),
    // the stamp duty's wording, and the wordings the document carries one per line, from the first.
    fields << doubleField("TotaleLordo");
    for (int n = 1; n <= DocumentVatSlots; ++n) {
        const QByteArray slot = "IVA" + QByteArray::number(n);
        fields << printText((slot + "Aliquota").constData()) << doubleField((slot + "Imponibile").constData())
               << doubleField((slot + "Imposta").constData()) << printText((slot + "Riferimento").constData());
    }
    fields << printText("DicituraBollo");
    addSeries(fields, "Dicitura", 1, DocumentWordingSlots, FieldKind::Text, PrintText);
    return table("tblDocumentiFiscali", "ID", fields);
}

// Titolo and Categoria are the descriptions behind the archive's two keys. Nation, birth abroad,
// sREA and sRegMinSanita have no column, so a report that needs one of them needs a new field here
// first.
TableDef printAnagrafiche()
{
    QList<FieldDef> fields{longField("ID"), longField("Codice")};
    addPrintTexts(fields, {"CodiceInterno", "Titolo", "Categoria", "CognomeRS", "Nome", "Indirizzo", "Citta", "Cap",
                           "Provincia", "Regione", "Telefono", "Telefax", "Cellulare", "EMail", "SitoWeb", "Sesso"});
    fields << dateField("DataDiNascita");
    addPrintTexts(fields, {"LuogoDiNascita", "CodiceFiscale", "PartitaIVA", "CCIAA", "RegistroIVA", "Note"});
    return table("tblAnagrafiche", "ID", fields);
}

TableDef printCartelleCliniche()
{
    QList<FieldDef> fields{longField("ID"), printText("CodiceInterno"), dateField("Data")};
    addPrintTexts(fields, {"Paziente", "Telefono", "Cellulare", "EMail"});
    // Per position, Arcata holds the text and Schema the one-character mark, for 32 fields each.
    // They correspond to the sArc and bArc series of the archive, and addArches() gives both sides
    // the same endings.
    addArches(fields, "Arcata", FieldKind::Text, PrintText);
    addArches(fields, "Schema", FieldKind::Text, 1);
    addPrintTexts(fields, {"Protesi", "Indicazioni"});
    // Width 1 makes these the same kind of field as printMark(), which cannot be used for a
    // numbered series.
    addSeries(fields, "Questionario", 1, 9, FieldKind::Text, 1);
    return table("tblCartelleCliniche", "ID", fields);
}

// The row carries the details of the patient (Paz...) and of the technician (Odo...) as texts,
// where the archive has two keys. Times are texts here, dates remain dates, and the yes/no fields
// become marks. Names differ from the archive in more than the type letter (bLegaOro and Oro,
// bRegArco and ArcoFacciale), so they cannot be matched by cutting off the first letter.
TableDef printPrescrizioniMediche()
{
    QList<FieldDef> fields{longField("ID"), dateField("Data")};
    addPrintTexts(fields, {"Paziente", "PazCodice", "PazCodFiscPI", "PazSesso", "PazEta", "Odontotecnico",
                           "OdoIndirizzo", "OdoComune", "OdoProvincia", "OdoCodFiscPI", "OdoRegMinSanita",
                           "OdoRegistroIVA", "OdoREA"});
    fields << memoField("SiRichiede");
    addPrintMarks(fields, {"Oro", "OroPalladio", "Palladiata", "Legavile"});
    fields << printText("AltroLega");
    addPrintMarks(fields, {"ProtesiFissa", "ProtesiMobile", "ProtesiProvvisoria", "Scheletrica",
                           "ResinaSuScheletrato", "Combinata", "Ortodonzia"});
    addPrintTexts(fields, {"AltroLavoro", "AltriDispositivi", "Colore", "Precauzioni"});
    addPrintMarks(fields, {"Foto", "Diapositive", "RX", "ModSviluppatiSup", "ModSviluppatiInf", "ModStudioSup",
                           "ModStudioInf", "ApparecchioSup", "ApparecchioInf", "Ceratura"});
    fields << printText("AltroApparecchio");
    addPrintMarks(fields, {"Siliconi", "Cere", "Gesso", "ArcoFacciale", "Resine", "Morso"});
    fields << printText("AltroRegistrazione");
    addPrintMarks(fields, {"Alginato", "Silicone", "Elastometro"});
    fields << printText("AltroImpronte") << dateField("DataImpronte") << printText("OraImpronte")
           << printText("ImpronteDisinfettate");
    addArches(fields, "Schema", FieldKind::Text, 1);
    addSeries(fields, "Morfologia", 1, 3, FieldKind::Text, 1);
    addPrintMarks(fields, {"Progetto", "Preventivo"});
    for (int n = 1; n <= 5; ++n) {
        const QString number = QString::number(n);
        // The fields are written out because the builders take a fixed character string and these
        // names are put together. Each round adds the three parts of one try-in, giving
        // ProvaTipo1, ProvaData1, ProvaOra1, then ProvaTipo2, so addSeries() would produce a
        // different order.
        fields << FieldDef{QLatin1String("ProvaTipo") + number, FieldKind::Text, PrintText}
               << FieldDef{QLatin1String("ProvaData") + number, FieldKind::Date, 0}
               << FieldDef{QLatin1String("ProvaOra") + number, FieldKind::Text, PrintText};
    }
    fields << printText("Campionario") << printText("Caratterizzazioni") << dateField("ConsegnaData")
           << printText("ConsegnaOra");
    return table("tblPrescrizioniMediche", "ID", fields);
}

// The documents of a batch of the health-expense transmission.
// The recalls due: one row per patient and kind, with what the list and the address labels show.
TableDef printRichiami()
{
    QList<FieldDef> fields{longField("ID")};
    addPrintTexts(fields, {"Paziente", "Tipo", "Collaboratore", "Telefono", "Cellulare", "EMail", "Indirizzo", "Citta",
                           "Cap", "Provincia"});
    fields << dateField("Ultimo") << dateField("Prossimo") << dateField("UltimaVisita") << dateField("ProssimoAppuntamento")
           << printText("ProssimoOra") << dateField("Contatto") << printText("NoteContatto");
    return table("tblRichiami", "ID", fields);
}

TableDef printSpeseSanitarie()
{
    QList<FieldDef> fields{longField("ID"), dateField("Data")};
    addPrintTexts(fields, {"Numero", "Intestatario", "Operazione", "TipoSpesa", "Stato"});
    fields << doubleField("Importo");
    return table("tblSpeseSanitarie", "ID", fields);
}

// The events of the activity register as its window shows them, the fields of each in one text.
TableDef printRegistroAttivita()
{
    QList<FieldDef> fields{longField("ID"), dateField("Data")};
    addPrintTexts(fields, {"Ora", "Utente", "Postazione", "Finestra", "Tabella"});
    fields << longField("Chiave");
    addPrintTexts(fields, {"Persona", "Azione"});
    fields << memoField("Campi");
    return table("tblRegistroAttivita", "ID", fields);
}

QList<TableDef> buildPrintTables()
{
    return {
        printAzienda(),
        printCodeDescription("tblAliquoteIVA", {doubleField("Percentuale")}),
        printCodeDescription("tblClassi"),
        printCodeDescription("tblTitoli"),
        printCodeDescription("tblUnitaDiMisura", {printText("Abbreviazione")}),
        printComuni(),
        printAppuntamenti(),
        printDiario(),
        printVociDiListino(),
        printMovimentiCassa(),
        printDocumentiFiscali(),
        printAnagrafiche(),
        printCartelleCliniche(),
        printPrescrizioniMediche(),
        printSpeseSanitarie(),
        printRichiami(),
        printRegistroAttivita(),
    };
}

// ---- rows of a fresh archive ----------------------------------------------------------------------

QString text(const char *utf8) { return QString::fromUtf8(utf8); }

// Each row gives its values in the order of `fields`, and nothing here compares the two: a value
// left out or swapped ends up under the wrong column. Columns that are not named, such as sNote of
// tblUnitaDiMisura, get no value from the seed.
SeedRows seed(const char *tableName, std::initializer_list<const char *> fields, QList<QVariantList> rows)
{
    SeedRows result;
    result.table = QString::fromLatin1(tableName);
    for (const char *field : fields)
        result.fields << QString::fromLatin1(field);
    result.rows = std::move(rows);
    return result;
}

// Rows of key + description.
SeedRows seedDescriptions(const char *tableName, const char *keyName, std::initializer_list<const char *> names)
{
    // Keys count up from 1 in the order of the names, so the position in the list is the key.
    // Removing "Medico" from the categories would move "Collaboratore" from 4 to 3, and code
    // relying on key 4 would find technicians. New names belong at the end.
    QList<QVariantList> rows;
    int key = 0;
    for (const char *name : names)
        rows.append({++key, text(name)});
    return seed(tableName, {keyName, "sDescrizione"}, rows);
}

// The recall kinds and the message texts a practice starts with (an older archive gets them from the
// schema update, keyed by their code).
QList<SeedRows> recallSeedRows()
{
    return {
        seed("tblTipiRichiamo", {"IDTipoRichiamo", "sDescrizione", "lMesi", "IDClasse"},
             {{1, text("Igiene"), 6, 0}, {2, text("Controllo"), 12, 0}, {3, text("Controllo impianto"), 12, 0}}),
        seed("tblModelliMessaggio", {"IDModelloMessaggio", "sDescrizione", "sOggetto", "sCorpo"},
             {{1, text("Promemoria appuntamento"), text("Promemoria: appuntamento del [Data] alle [Ora]"),
               text("Gentile [Nome],\nle ricordiamo l'appuntamento di [Data] alle ore [Ora] con [Collaboratore].\n"
                    "In caso di impedimento la preghiamo di avvisarci per tempo.\n\nCordiali saluti\n[Studio]")},
              {2, text("Richiamo"), text("[Studio]: è tempo della sua visita di [Tipo]"),
               text("Gentile [Nome],\nla sua prossima visita di [Tipo] è prevista per il [Data].\n"
                    "Ci chiami per fissare l'appuntamento.\n\nCordiali saluti\n[Studio]")}}),
    };
}

QList<SeedRows> buildSeedRows()
{
    QList<SeedRows> all;

    // Keys 1 (patients), 4 (collaborators, who hold an agenda) and 5 (dental technicians) are relied on
    // throughout the program.
    all << seedDescriptions("tblCategorie", "IDCategoria",
                            {"Paziente", "Fornitore", "Medico", "Collaboratore", "Odontotecnico", "Altro"});

    // Keys 1, 3, 6 and 7 carry behaviour: 1 and 3 are sales that bill treatments (3 without a holder),
    // 6 is a purchase that loads stock, 7 the credit note that corrects a final 1 or 3; 2, 4 and 5 only
    // store their lines. The names are also the keys of the counters and report templates in the
    // settings file.
    all << seedDescriptions("tblTipiDocumento", "IDTipoDocumento",
                            {"Fattura", "Preventivo", "Ricevuta", "Fattura Proforma", "Ordine Fornitore",
                             "Fattura Fornitore", "Nota di Credito"});

    all << seedDescriptions("tblTipiPagamento", "IDTipoPagamento",
                            {"Contanti", "Assegno", "Bancomat", "Carta di credito", "Bonifico bancario",
                             "Finanziamento"});

    all << seed("tblAliquoteIVA", {"IDAliquotaIVA", "sDescrizione", "dPercentuale", "sNote"},
                {
                    {1, text("IVA ordinaria 22%"), 22.0, text("Aliquota ordinaria")},
                    {2, text("IVA ridotta 10%"), 10.0, text("Aliquota ridotta")},
                    {3, text("IVA ridotta 5%"), 5.0, text("Aliquota ridotta")},
                    {4, text("IVA minima 4%"), 4.0, text("Aliquota minima")},
                    {5, text("Esente art. 10"), 0.0,
                     text("Prestazioni sanitarie esenti da IVA ai sensi dell'art. 10 n. 18 del D.P.R. 633/72")},
                    {6, text("Escluso art. 15"), 0.0,
                     text("Spese anticipate in nome e per conto del cliente, escluse dalla base imponibile ai "
                          "sensi dell'art. 15 del D.P.R. 633/72")},
                });

    // Class 1 is the class of items without stock (treatments and services); it cannot be changed or
    // deleted in the classes window.
    all << seed("tblClassi", {"IDClasse", "sDescrizione", "sNote", "bLocked"},
                {
                    {1, text("Prestazioni"), text("Prestazioni e servizi, senza giacenza di magazzino"), true},
                    {2, text("Materiali"), text("Materiali di consumo"), false},
                    {3, text("Prodotti"), text("Prodotti in vendita"), false},
                });

    all << seed("tblUnitaDiMisura", {"IDUnitaDiMisura", "sDescrizione", "sAbbreviazione"},
                {
                    {1, text("Numero"), text("NR")},
                    {2, text("Pezzo"), text("PZ")},
                    {3, text("Elemento"), text("EL")},
                    {4, text("Arcata"), text("AR")},
                    {5, text("Seduta"), text("SD")},
                    {6, text("Confezione"), text("CF")},
                    {7, text("Scatola"), text("SC")},
                    {8, text("Grammo"), text("GR")},
                    {9, text("Millilitro"), text("ML")},
                    {10, text("Litro"), text("LT")},
                    {11, text("Chilogrammo"), text("KG")},
                });

    all << seedDescriptions("tblTitoli", "IDTitolo",
                            {"Sig.", "Sig.ra", "Sig.na", "Dott.", "Dott.ssa", "Prof.", "Prof.ssa", "Ing.", "Avv.",
                             "Rag.", "Geom.", "Spett.le"});

    all << recallSeedRows();

    return all;
}

} // namespace

// ---- TableDef -------------------------------------------------------------------------------------

const FieldDef *TableDef::field(const QString &fieldName) const
{
    // The pointer leads into this definition's own field list. It is valid as long as the
    // definition exists and its list is not changed, and it is null for an unknown name.
    const int i = fieldIndex(fieldName);
    return i < 0 ? nullptr : &fields.at(i);
}

int TableDef::fieldIndex(const QString &fieldName) const
{
    // Letter case is ignored, so "idcategoria" finds IDCategoria. With two names that differ only
    // in case, the first would win. Position 0 is a valid result, so callers have to test for a
    // negative number and not for zero.
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// ---- schema ---------------------------------------------------------------------------------------

namespace schema {

const QList<TableDef> &archiveTables()
{
    // Built on the first call and kept until the program ends; C++ guarantees that this happens
    // once even when several threads ask at the same time. Since the list is constant, pointers
    // taken from it stay valid between calls.
    static const QList<TableDef> tables = buildArchiveTables();
    return tables;
}

const QList<TableDef> &printTables()
{
    static const QList<TableDef> tables = buildPrintTables();
    return tables;
}

// Searches from the start without regard to letter case and returns null when no table matches.
// The result points into `tables`, so the list passed in must outlive it: the lists of
// archiveTables() and printTables() do, a temporary one does not.
const TableDef *findTable(const QList<TableDef> &tables, const QString &name)
{
    for (const TableDef &def : tables) {
        if (def.name.compare(name, Qt::CaseInsensitive) == 0)
            return &def;
    }
    return nullptr;
}

const QList<SeedRows> &seedRows()
{
    // Only describes the rows; putting them into an archive is left to the caller. The tables
    // appear in the order in which buildSeedRows() adds them.
    static const QList<SeedRows> rows = buildSeedRows();
    return rows;
}

const QList<SeedRows> &rowsAddedByUpdate()
{
    static const QList<SeedRows> rows = [] {
        QList<SeedRows> all{seed("tblTipiDocumento", {"IDTipoDocumento", "sDescrizione"}, {{7, text("Nota di Credito")}})};
        all << recallSeedRows();
        return all;
    }();
    return rows;
}

} // namespace schema
