// Linked with every object of the core library and with Qt Core, Gui and Sql alone: if
// anything in the core needed a widget or the print support, this program would not link.
int main()
{
    return 0;
}
