#include "platform/messaggi.h"

#include <QTextStream>

namespace {
GestoreMsg &gestoreMsg()
{
    static GestoreMsg g;
    return g;
}
GestoreInput &gestoreInput()
{
    static GestoreInput g;
    return g;
}
GestoreFile &gestoreFile()
{
    static GestoreFile g;
    return g;
}
}  // namespace

int RichiestaMsg::numeroBottoni() const
{
    if (com2.isMissing() || com2.isNull() || com2.isEmpty())
        return 1;
    if (com3.isMissing() || com3.isNull() || com3.isEmpty())
        return 2;
    return 3;
}

void impostaGestoreMsg(GestoreMsg gestore) { gestoreMsg() = std::move(gestore); }

int mostraMsg(const RichiestaMsg &richiesta)
{
    if (gestoreMsg())
        return gestoreMsg()(richiesta);
    QTextStream(stderr) << richiesta.testo << "\n";
    return 1;
}

int msgCom(const QString &psLabel, const QString &psCom1, const Variant &pvCom2, const Variant &pvCom3,
           const Variant &pvTitolo, int piLargForm, bool pbSuona, int piLatiForm, const Variant &pvFontSize,
           int piComDefault, const Variant &pvWidthCom, bool pbSempreTxt)
{
    RichiestaMsg r;
    r.testo = psLabel;
    r.com1 = psCom1;
    r.com2 = pvCom2;
    r.com3 = pvCom3;
    r.titolo = pvTitolo;
    r.largForm = piLargForm;
    r.suona = pbSuona;
    r.latiForm = piLatiForm;
    r.fontSize = pvFontSize;
    r.comDefault = piComDefault;
    r.widthCom = pvWidthCom;
    r.sempreTxt = pbSempreTxt;
    return mostraMsg(r);
}

void impostaGestoreInput(GestoreInput gestore) { gestoreInput() = std::move(gestore); }

QString inputBox(const QString &prompt, const QString &titolo, const QString &predefinito)
{
    if (gestoreInput())
        return gestoreInput()(RichiestaInput{prompt, titolo, predefinito});
    return predefinito;
}

void impostaGestoreFile(GestoreFile gestore) { gestoreFile() = std::move(gestore); }

QStringList scegliFile(const RichiestaFile &richiesta)
{
    if (gestoreFile())
        return gestoreFile()(richiesta);
    return {};
}
