#pragma once
// The text a text-to-speech prompt speaks, built from the action's text.
#include <QString>
#include <functional>

namespace calvora {

// The first "<SPELL>…</SPELL>" part becomes its characters, each followed by ", "; the text
// around it stays. Later parts stay as written. Without a closing marker nothing is spelled and
// the markers stay, so the engine reads the text as it was written.
QString SpellFirstPart(const QString& text);

// Expands "~name~" tokens when the text holds "~", spells the first <SPELL> part and trims; an
// empty result is "I have got nothing to say.".
QString SpokenText(const QString& text, const std::function<QString(const QString&)>& expandTokens);

} // namespace calvora
