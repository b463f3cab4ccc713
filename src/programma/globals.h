// Program-wide values of start-up: the company parameters and personal settings loaded once by
// LeggiParAzie (with their defaults before loading), and the flags the menu link and the
// orderly close share.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>

#include "platform/variant.h"

// Company parameters and settings loaded by LeggiParAzie.
extern VbDate gtDataMenu;           // the menu's date
extern QString gsDescAzie;          // company description (window captions)
extern int16_t giNumDecQta;         // quantity decimals ("Mag.NumDecQta")
extern QString gsMonetaDitta;       // company currency, default "Euro"
extern QString gsCodLira;           // Lira code, default "L."
extern QString gsCodEuro;           // Euro code, default "Euro"
extern QString gsOperCambio;        // exchange operator, default "/"
extern QString gsCambioLiraEuro;    // Lira/Euro rate as text with a decimal comma, default "1936,27"
extern int16_t giNumDecLire;        // amount decimals of the Lira
extern int16_t giNumDecGestLire;    // management decimals of the Lira
extern int16_t giNumDecEuro;        // amount decimals of the Euro
extern int16_t giNumDecGestEuro;    // management decimals of the Euro
extern int16_t giNumDecQtaArr;      // quantity decimals used in rounding ("Mag.NumDecQta")
extern int32_t glColErrore;         // field colour of an error: 255 (red)
extern int32_t glColNormale;        // field colour at rest: the system window colour
extern int32_t glColBackGotFocus;   // field colour with the focus
extern int32_t glColBackLostFocus;  // field colour without the focus
extern int32_t glColBackForm;       // window background ("Tutti"/"ColBackForm")
extern QString gsStatoFinestra;     // "2" = work windows open maximised, else empty
extern QString gsArrotIvaEuro;      // VAT rounding of Euro amounts, default "A"
extern QString gsTastierinoVirgola; // keypad decimal key setting
extern QString gsDecodHelpAbil;     // lookup decoding enabled, default "N"
extern bool gbDecodHelpPersKey;     // lookup by personal key
extern QString gsFormatoData;       // date format handed to the lookup library, default "dd/mm/yyyy"

// Connection name of the company database on DbConn, set when the company database is opened.
extern QString gsNomeConn;

// The lookup library's lookup window (AiutoLib.FrmAiuto), set by start-up.
extern QPointer<QWidget> gfrmAiuto;

// Database name of the company, from the menu's "NomeDBAzie" or the chosen ini (set by
// start-up; LeggiParAzie opens the database engine object of this database).
extern QString gsNomeDb;

// Values of the program's start that the window framework reads.
extern QString gsParPrg;             // program parameter, first word of switch "P" (screen-factor keys)
extern QString gsDataMinima;         // earliest date of a date field, default "01/01/1900"
extern double gdRisVidGenerale;      // screen factor "Risoluzione Video"/"Generale" (-1, -2, 0 or a factor)
extern double gdRisVidPersBase;      // factor of windows without a setting of their own
extern QString gsFileHelp;           // the help file, switch "H" of the launch data

// Flags of the menu link and the close.
extern bool gbInChiusura;            // while True a closing work window does not hand control back
extern QString gsMotivoNoChiusura;   // why the last close was refused ("Maschera Modal")
extern QString gsLanciaKeyPrim;      // program the lookup library wants launched: primary key
extern QString gsLanciaKeySec;       // and its secondary key

// The system window colour (&H80000005) and the default focus colour (&HFFFF80).
inline constexpr int32_t ColoreFinestraSistema = static_cast<int32_t>(0x80000005u);
inline constexpr int32_t ColoreFocusPredefinito = 0xFFFF80;

// Puts every value above back to what it holds before start-up (tests).
void AzzeraGlobaliAvvio();
