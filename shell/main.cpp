/* The program takes no arguments and ignores any it is given. */
#include "startup.h"

int main(void)
{
  return (int)TarnvelMain();
}
