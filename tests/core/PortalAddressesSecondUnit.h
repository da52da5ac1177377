/*
 * Lets a caller get pointers to another translation unit's address strings.
 */
#pragma once

#include <string>
#include <vector>

std::vector<const std::wstring*> SecondUnitAddressTable();
