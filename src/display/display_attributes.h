// GetAttribute's row for displays (installed by the display library).
#pragma once

void display_attributes_install();
