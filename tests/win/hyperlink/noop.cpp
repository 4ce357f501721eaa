// A program that does nothing: a harmless target for the link's successful open.
int main()
{
    return 0;
}
int wmain()
{
    return 0;
}
