#ifndef KELVARON_INTERNAL_KEYTRANSLATE_H
#define KELVARON_INTERNAL_KEYTRANSLATE_H

// The character code of an SDL key with the given SDL modifier state, on the
// US keyboard layout: Shift gives capitals and the characters above the digits
// and punctuation keys; the keypad gives digits with Num Lock on and the cursor
// keys with it off. Every other key is its own code.
namespace kelvaron
{

int TranslateKey(int key, int modifiers);

} // namespace kelvaron

#endif
