/*
 * Handles a click on the turbo button, which stages turbo mode only for model code 2.
 */
#include "link/switches.h"

namespace logic {

TurboButtonClick turboButtonClick(LinkState &state, std::string_view caption)
{
    TurboButtonClick click;
    // Stages 252 at position 12 and requests the table. Any other click restores the turbo caption
    // and hides pic2.
    if (caption == kTurboCaption && state.ModelCode == 2) {
        click.pic2Shown = true;
        state.ParamImage[12] = 252;
        state.PendingWrite[12] = true;
        state.TableRequested = true;
        click.disableButton = true;
        click.caption = kMainCaption;
        click.staged = true;
        return click;
    }
    click.pic2Shown = false;
    click.caption = kTurboCaption;
    return click;
}

} // namespace logic
