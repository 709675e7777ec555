// The library's global objects. Both live in this one translation unit so that
// their construction order is the order of definition: the main object first,
// then the log; unloading destroys them in reverse.
#include "Kelvaron_ILogSystem.h"
#include "Kelvaron_Main.h"

#include "Kelvaron_IButton.h"
#include "Kelvaron_ICursor.h"
#include "Kelvaron_IImage.h"
#include "Kelvaron_INetwork.h"
#include "Kelvaron_IPrimitives.h"
#include "Kelvaron_IScreenFX.h"
#include "Kelvaron_ISoundFX.h"
#include "Kelvaron_IStuffDPF.h"
#include "Kelvaron_ITimeSystem.h"
#include "Kelvaron_IVideo.h"

Kelvaron_Main Kelvaron;
Kelvaron_ILogSystem ILogSystem;

Kelvaron_IStuffDPF* IStuffDPF = 0;
Kelvaron_IImage* IImage = 0;
Kelvaron_ICursor* ICursor = 0;
Kelvaron_IPrimitives* IPrimitives = 0;
Kelvaron_IButton* IButton = 0;
Kelvaron_IScreenFX* IScreenFX = 0;
Kelvaron_ITimeSystem* ITimeSystem = 0;
Kelvaron_INetwork* INetwork = 0;
Kelvaron_IVideo* IVideo = 0;
Kelvaron_ISoundFX* ISoundFX = 0;
