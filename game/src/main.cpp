// The process entry. The full start-up (settings, engine, window, loop) grows here.
int main()
{
    return 0;
}
