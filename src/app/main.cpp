#include "Clock.h"
#include "QtPrompter.h"
#include "ZorvApplication.h"
#include "frmTerminal.h"

int main(int argc, char** argv) {
    ZorvApplication app(argc, argv);
    QtPrompter prompter;
    SystemClock clock;
    frmTerminal window(&prompter, &clock);
    prompter.setParentWidget(&window);
    app.setPrompter(&prompter);
    window.Form_Load();
    window.show();
    return app.exec();
}
