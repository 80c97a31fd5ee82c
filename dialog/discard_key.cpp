#include "dialog/text_screens.h"
#include "platform/pc.h"

void discard_key() {
  // An extended key comes as 0 and then its scan code; both are taken, so the scan
  // code is not left behind for the next reader.
  if (getch() == 0) getch();
}
