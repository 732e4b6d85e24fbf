// Construction sous assainisseurs seulement : dlclose ne décharge plus rien. Une bibliothèque
// déchargée avant le contrôle des fuites (le pilote Mesa, fermé par SDL à la sortie) laisse des
// piles « <unknown module> » que le fichier de suppressions ne peut pas nommer ; gardée en
// mémoire, elle garde son nom, et ses fuites seules sont tues.
extern "C" int dlclose(void*) { return 0; }
