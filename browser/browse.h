#pragma once
void browse();  // the browser screen and its key loop, until Escape
