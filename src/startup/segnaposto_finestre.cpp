/*
 * Builds simple work windows, a bold title above one text box, that can be opened, launched and
 * closed like the real ones. CreaFinestraSegnaposto chooses the window from its class name. The
 * base class keeps the caption in msCaption and puts it back at each load, before the standard
 * load runs. The two derived windows change one step each, the caption at load or the refusal to
 * unload, and otherwise rely on the base class.
 */
#include "startup/segnaposto_finestre.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "platform/menu/menu_client.h"
#include "platform/ui/schermo.h"
#include "platform/variant.h"
#include "startup/finestre_lavoro.h"

FrmSegnaposto::FrmSegnaposto(const QString &classe, const QString &caption, const QString &titoloPassaA)
    : msCaption(caption), msTitoloPassaA(titoloPassaA)
{
    setObjectName(classe);
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    // The window says what it stands for, so a user who opens it knows its work is not here yet.
    auto *titolo = new QLabel(caption, this);
    titolo->setObjectName(QStringLiteral("labTitolo"));
    titolo->setAlignment(Qt::AlignCenter);
    QFont f = titolo->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    titolo->setFont(f);
    layout->addWidget(titolo);
    auto *campo = new QLineEdit(this);
    campo->setObjectName(QStringLiteral("txt(0)"));
    layout->addWidget(campo);
}

void FrmSegnaposto::Form_Load()
{
    // Each load starts from the window's own caption: the standard load joins the company to it.
    setWindowTitle(msCaption);
    FrmLavoro::Form_Load();
}

// A window built with a title of its own always sends that title to the menu, whatever its caption
// has become since; the others leave the choice to the base class. The recalculation and deletion
// windows are built without one.
void FrmSegnaposto::PassaA()
{
    if (msTitoloPassaA.isEmpty()) {
        FrmLavoro::PassaA();
        return;
    }
    // The object name is the class name set by the constructor, so renaming the window would
    // change what the menu receives.
    menuClient().PassaAFrm(msTitoloPassaA, objectName(), osKeySec);
}

void FrmSegnaposto::controlloGotFocus(QWidget *) { SelezionaTesto(); }

FrmCancOrdiniSegnaposto::FrmCancOrdiniSegnaposto()
    : FrmSegnaposto(QStringLiteral("frmCancOrdini"), QStringLiteral("Cancellazione Ordini di Vendita / Preventivi"))
{
}

void FrmCancOrdiniSegnaposto::Form_Load()
{
    // The launch type must be set before the load, since the caption is chosen here and the base
    // load then copies it to the window. An empty type gives the sales caption.
    msCaption = testoUguale(osTipoLancio, QStringLiteral("A"))
                    ? QStringLiteral("Cancellazione Ordini di Acquisto")
                    : QStringLiteral("Cancellazione Ordini di Vendita / Preventivi");
    FrmSegnaposto::Form_Load();
}

FrmCaricOrdSegnaposto::FrmCaricOrdSegnaposto()
    : FrmSegnaposto(QStringLiteral("frmCaricOrd"), QStringLiteral("Caricamento Ordini"),
                    QStringLiteral("Caricamento Ordini"))
{
}

void FrmCaricOrdSegnaposto::Form_Unload(bool &cancel)
{
    if (mbCaricamentoInCorso) {
        // A closing pass stops here: the run must end first.
        cancel = true;
        show();
        // Returning here skips the base unload, whose closing work must not run on a window that
        // stays open.
        return;
    }
    FrmSegnaposto::Form_Unload(cancel);
}

FrmLavoro *CreaFinestraSegnaposto(const QString &classe)
{
    // Lower-casing makes the match ignore case, so "FRMCANCORDINI" and "frmCancOrdini" give the
    // same window. The names compared below must therefore stay in lower case, while the name
    // given to the window keeps its capitals.
    const QString c = classe.toLower();
    if (c == QLatin1String("frmricalcord"))
        return new FrmSegnaposto(QStringLiteral("frmRicalcOrd"), QStringLiteral("Ricalcolo Progressivi Ordinato"));
    if (c == QLatin1String("frmricalcacq"))
        return new FrmSegnaposto(QStringLiteral("frmRicalcAcq"),
                                 QStringLiteral("Ricalcolo Progressivi Ordinato Fornitori"));
    if (c == QLatin1String("frmcancordini"))
        return new FrmCancOrdiniSegnaposto;
    // The recovery windows stand in with their own size and place.
    const auto recupero = [](FrmSegnaposto *f) {
        const QRect r = Schermo::rettangolo(165, 330, 11715, 8040);
        f->move(r.topLeft());  // the window's outer corner, as a design place is
        // Unlike move, resize sets the inner area without frame and title bar, so the window on
        // screen takes slightly more room than r.
        f->resize(r.size());
        return f;
    };
    if (c == QLatin1String("frmunlockordven"))
        return recupero(new FrmSegnaposto(QStringLiteral("frmUnLockOrdVen"),
                                          QStringLiteral("Gestioni Ordini Vendita Interrotti"),
                                          QStringLiteral("Gestioni Ordini Vendita Interrotti")));
    if (c == QLatin1String("frmunlockprev"))
        return recupero(new FrmSegnaposto(QStringLiteral("frmUnLockPrev"), QStringLiteral("Gestioni Preventivi Interrotti"),
                                          QStringLiteral("Gestioni Preventivi Interrotti")));
    if (c == QLatin1String("frmunlockordacq"))
        return recupero(new FrmSegnaposto(QStringLiteral("frmUnLockOrdAcq"),
                                          QStringLiteral("Gestioni Ordini Acquisto Interrotti"),
                                          QStringLiteral("Gestioni Ordini Acquisto Interrotti")));
    if (c == QLatin1String("frmcaricord"))
        return new FrmCaricOrdSegnaposto;
    // An unknown class is not an error here: the caller must test for null. Windows are created
    // without a parent, so nothing in this function frees them.
    return nullptr;
}
