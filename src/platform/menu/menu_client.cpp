/*
 * Keeps a plain pointer to the program's one menu client without owning it, so it must be cleared
 * before that client is destroyed.
 */
#include "platform/menu/menu_client.h"

namespace {
MenuClient *g_menuClient = nullptr;
}

MenuClient &menuClient()
{
    if (!g_menuClient)
        throw VbError(91, QStringLiteral("Object variable or With block variable not set"),
                      QStringLiteral("MenuClient"));
    return *g_menuClient;
}

MenuClient *menuClientAttuale() { return g_menuClient; }

void impostaMenuClient(MenuClient *client) { g_menuClient = client; }
