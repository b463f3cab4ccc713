// A button's access key (Alt and the letter its caption underlines) takes the focus to the
// button before the button acts, as a click does: the field being left runs its exit first,
// with its lookups and checks, so the button sees what the exit decided. An exit that keeps the
// focus (it gives it back to its field, or the window goes) stops the button. A key that two
// buttons share only moves the focus between them, as the toolkit does for an ambiguous key;
// a key bound to a button as its shortcut (Esc for a cancel button) acts without moving it, and
// the button keeps its access key besides. An Alt+letter that no button takes (its button is
// greyed out, hidden, or there is none) types nothing into the field with the focus. Every
// window shows which control has the focus from the moment it opens, not only once a key has
// moved it.
#pragma once

namespace TastiAccesso {

// For every button and every window from now on. Installed once on the application, which must
// exist.
void installa();

}  // namespace TastiAccesso
