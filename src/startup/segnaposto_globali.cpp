#include "startup/segnaposto_globali.h"

#include "platform/messaggi.h"

QPointer<QWidget> gfrmAiuto;

namespace GanciAvvio {
std::function<void()> scaricaFrmConn;
std::function<void(const VbError &)> msgErrore;
}  // namespace GanciAvvio

void ScaricaFrmConn()
{
    if (GanciAvvio::scaricaFrmConn)
        GanciAvvio::scaricaFrmConn();
}

void MsgErrore(const VbError &errore)
{
    if (GanciAvvio::msgErrore) {
        GanciAvvio::msgErrore(errore);
        return;
    }
    msgCom(QStringLiteral("Errore(") + QString::number(errore.numero()) + QStringLiteral("): ") + errore.descrizione(),
           QStringLiteral("&Ok"));
}
