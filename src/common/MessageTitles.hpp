#pragma once

// Resource numbers of the titles that message boxes of every subsystem share.
namespace MessageTitle {

constexpr int None = -1;            // a box that keeps the toolkit's own title
constexpr int Profile = 1032;       // problems with the printer settings file
constexpr int Administration = 1033;
constexpr int TestPage = 1034;
constexpr int Installation = 1035;  // the printing system or a printer is not set up
constexpr int Confirm = 1036;       // every yes/no question and confirmation
constexpr int Warning = 1037;
constexpr int Error = 1038;

}  // namespace MessageTitle
