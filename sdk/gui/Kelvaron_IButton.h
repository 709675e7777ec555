#ifndef KELVARON_IBUTTON_H
#define KELVARON_IBUTTON_H

// GUI widgets in layers.
// One instance, created by Kelvaron.Init and destroyed by Kelvaron.Quit.
class Kelvaron_IButton
{
public:
    Kelvaron_IButton();
    ~Kelvaron_IButton();
    Kelvaron_IButton(const Kelvaron_IButton&) = delete;
    Kelvaron_IButton& operator=(const Kelvaron_IButton&) = delete;
};

extern Kelvaron_IButton* IButton;

#endif
