// LocaleApiTable: the user's language, country and time zone.
#include "core/catalog/language_tables.h"
#include "platform/clock.h"
#include "plugins/api/api_tables.h"

namespace {

const LocaleApiTable kTable = {
    .api_user_language = user_language_id,
    .api_user_country = user_country_id,
    .api_timezone_bias = timezone_bias,
};

}  // namespace

const LocaleApiTable* locale_api_table() { return &kTable; }
