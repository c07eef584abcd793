#include "startup/startup.h"
#include "startup/command_line.h"
#include "startup/messages.h"
#include "keywords/keyword_table.h"
#include "platform/file_stream.h"
#include "platform/text_out.h"

static char *argument_vector[max_words + 1];

start_only_code void show_banner()
{
    out_text(banner_text);
}

start_only_code void show_usage()
{
    out_text(usage_text);
    out_flush();
    dos_terminate(0);
}

void setup_screen()
{
    screen_end.segment = text_page_segment;
    screen_end.offset = text_page_bytes - 1;   // attribute byte of cell 1999
}

void run_driver(uint8_t argc, char **argv)
{
    show_banner();
    if (argc < 2)
        show_usage();
    clear_resident_statics();
    if (argc == 2) {
        setup_screen();
        load_keyword_file(argv[1]);   // the colours resolved group by group
        stream_close(keyword_stream);
    }
    install_resident();
}

void program_main()
{
    out_start();
    uint8_t argc = split_command_tail(psp_command_tail(), argument_vector);
    run_driver(argc, argument_vector);
}
