/*
 * Holds the one shared instance of each choice state that the header declares extern.
 */
#include "display/choice_window.h"

namespace kb {

ChoiceWindow choiceWindow;
BackScreenChoice backScreenChoice;

}  // namespace kb
