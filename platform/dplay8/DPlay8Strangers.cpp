#include "dplay8/DPlay8Strangers.h"

#include <algorithm>
#include <map>

namespace dplay8
{
Admission AdmitStranger(const std::vector<Stranger>& waiting, const std::string& source,
                        const StrangerLimits& limits)
{
    // Places by address, the newcomer's counted.
    std::map<std::string, size_t> places{{source, 1}};
    for (const Stranger& stranger : waiting)
    {
        ++places[stranger.source];
    }
    if (places[source] > limits.perAddress)
    {
        return {Admission::TurnAway};
    }
    if (waiting.size() < limits.inAll)
    {
        return {Admission::Hold};
    }
    size_t most = 0;
    for (const Stranger& stranger : waiting)
    {
        most = std::max(most, places[stranger.source]);
    }
    Admission admission{Admission::Replace, waiting.size()};
    for (size_t i = 0; i < waiting.size(); ++i)
    {
        if (places[waiting[i].source] == most &&
            (admission.replaced == waiting.size() ||
             waiting[i].lastHeard < waiting[admission.replaced].lastHeard))
        {
            admission.replaced = i;
        }
    }
    return admission;
}
} // namespace dplay8
