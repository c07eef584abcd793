// KROMCHK's out_text. Its own texts hold no control byte but the line
// end; what else it writes is a keyword file's words (KROMALT's echo of
// them among it), and a control byte there would reach the console raw:
// an ESC sequence would drive ANSI.SYS. So each goes out as it is shown.
#include "platform/text_out.h"

void out_text(const char *s)
{
    for (; *s != '\0'; ++s) {
        const char shown = *s == '\n' ? '\0' : control_shown_as((uint8_t)*s);
        if (shown != '\0') {
            out_char('^');
            out_char(shown);
        } else {
            out_char(*s);
        }
    }
}
