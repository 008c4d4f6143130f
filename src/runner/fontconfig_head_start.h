#pragma once

// fontconfig reads its whole configuration (dozens of XML files) the first time anything asks for
// a font. Started on a thread of its own before Qt, that reading overlaps the program's own start
// (Qt's platform, the window, the application library) instead of following it.
void StartFontconfigHeadStart();

// Waits for that reading to end; afterwards fontconfig answers from what it read. Once is enough,
// later calls return at once; without a head start it returns at once too.
void AwaitFontconfigHeadStart();
