// The door through which the common rules put a message to the user. The message window sets
// it at start-up; tests set a scripted answer. It returns the 1-based number of the button
// pressed (0: no answer, as when the window is already busy or nobody set the door).
#pragma once

#include <QString>
#include <functional>

#include "platform/variant.h"

namespace comune {

// The arguments of one message, with the message window's own defaults.
struct RichiestaMessaggio {
    QString psLabel;
    QString psCom1;
    Variant pvCom2 = Variant::missing();
    Variant pvCom3 = Variant::missing();
    Variant pvTitolo = Variant::missing();
    int piLargForm = 80;
    bool pbSuona = false;
    int piLatiForm = 600;
    Variant pvFontSize = Variant::missing();
    int piComDefault = 1;
    Variant pvWidthCom = Variant::missing();
    bool pbSempreTxt = false;
};

using MostraMessaggioFn = std::function<int(const RichiestaMessaggio &)>;

void impostaMostraMessaggio(MostraMessaggioFn fn);
int mostraMessaggio(const RichiestaMessaggio &richiesta);

}  // namespace comune
