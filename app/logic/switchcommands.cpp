#include "logic/switchcommands.h"

#include "protocol/models.h"

namespace logic {

TurboButtonClick turboButtonClick(LinkState &state, std::string_view caption)
{
    TurboButtonClick click;
    if (caption == kTurboCaption && protocol::isAirFuel(state.modelCode)) {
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
