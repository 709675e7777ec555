#ifndef KELVARON_H
#define KELVARON_H

// Everything an application of the SDK includes.
#include "Kelvaron_CPU.h"
#include "Kelvaron_GL.h"
#include "Kelvaron_ILogSystem.h"
#include "Kelvaron_ITimeSystem.h"
#include "Kelvaron_Main.h"
#include "sConfig.h"

#include "Kelvaron_IStuffDPF.h"

#include "Kelvaron_CTile.h"
#include "Kelvaron_CFont.h"
#include "Kelvaron_CSprite.h"
#include "Kelvaron_ICursor.h"
#include "Kelvaron_IImage.h"
#include "Kelvaron_IPrimitives.h"
#include "sHeaderIPF.h"

#include "Kelvaron_IButton.h"
#include "Kelvaron_cConsole.h"
#include "Kelvaron_cDebugWO.h"
#include "Kelvaron_cSimpleWin.h"

#include "Kelvaron_ISoundFX.h"
#include "Kelvaron_IVideo.h"

#include "Kelvaron_INetwork.h"

#include "Kelvaron_IScreenFX.h"

#endif
