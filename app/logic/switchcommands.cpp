#include "logic/switchcommands.h"

namespace logic {

TurboButtonClick turboButtonClick(LinkState &state, std::string_view caption)
{
    TurboButtonClick click;
    if (caption == kTurboCaption && state.modelCode == 2) {
        click.tableShown = true;
        state.ParamImage[12] = 252;
        state.PendingWrite[12] = true;
        state.tableRequested = true;
        click.disableButton = true;
        click.caption = kMainCaption;
        click.staged = true;
        return click;
    }
    click.tableShown = false;
    click.caption = kTurboCaption;
    return click;
}

} // namespace logic
